#include "lab/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "lab/lab_error.hpp"
#include "lab/record_json.hpp"

namespace gep::lab {
namespace {

std::string Where(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line); }

}  // namespace

std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths, std::istream* standardInput) {
  std::vector<ExecutionRecord> records;
  std::unordered_map<std::uint32_t, std::string> seen;  // seed -> where it was read
  for (const std::string& name : paths) {
    const bool fromStandardInput = name == "-" && standardInput != nullptr;
    const std::string path = fromStandardInput ? "standard input" : name;
    std::ifstream opened;
    if (!fromStandardInput) {
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
      errno = 0;
      opened.open(path, std::ios::binary);
      if (!opened) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
    }
    std::istream& file = fromStandardInput ? *standardInput : opened;
    std::string text;
    for (std::size_t number = 1; std::getline(file, text); ++number) {
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      ExecutionRecord record;
      try {
        record = ParseJsonLine(text);
      } catch (const LabError& error) {
        throw LabError(Where(path, number) + ": " + error.what());
      }
      const auto [it, inserted] = seen.emplace(record.seed, Where(path, number));
      if (!inserted)
        throw LabError(Where(path, number) + ": seed " + std::to_string(record.seed) + " already appears at " +
                       it->second);
      records.push_back(std::move(record));
    }
    if (file.bad()) throw LabError("cannot read " + path + ": a read failed");
  }
  return records;
}

}  // namespace gep::lab
