// gep-lab compare: whether two sweep files hold the same records, or the
// first's records are all in the second, the times and the build that made
// them aside.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace gep::lab {

struct Comparison {
  bool same = false;
  std::string verdict;  // one line: how many records agree, or the first difference
};

// Reads both a line at a time, so memory does not grow with the files, and
// compares them record by record in file order. With `subset`, every record
// of `a` must be in `b`, wherever it stands there, and agree with it; the
// records of `b` alone are counted. `a` is then held in memory, `b` still read
// a line at a time. Throws LabError naming the file and line of anything that
// is not a record, except, with `notes`, a last line without a line end,
// which is left out and noted.
Comparison CompareSweeps(std::istream& a, const std::string& nameA, std::istream& b, const std::string& nameB,
                         std::ostream* notes = nullptr, bool subset = false);

// The same for two named files; "-" is standard input.
Comparison CompareSweepFiles(const std::string& a, const std::string& b, std::istream& standardInput,
                             std::ostream* notes = nullptr, bool subset = false);

// The same for two sets of files, each read as the files joined in the order
// given: shard files of one sweep against another sweep, or against its shards.
Comparison CompareSweepSets(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::istream& standardInput, std::ostream* notes = nullptr, bool subset = false);

}  // namespace gep::lab
