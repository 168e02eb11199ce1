#include "base/results_file.hpp"

#include <fstream>
#include <streambuf>

#include "base/shortened_text.hpp"

namespace gep {
namespace {

class DiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class DiscardingStream : public std::ostream {
 public:
  DiscardingStream() : std::ostream(&buffer_) {}

 private:
  DiscardingBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::ostream> OpenForAppending(const std::string& name) {
  return std::make_unique<std::ofstream>(name, std::ios::out | std::ios::app);
}

std::unique_ptr<std::ostream> OpenDiscardingSink(const std::string&) { return std::make_unique<DiscardingStream>(); }

void ReportOpenFailure(std::ostream& console, std::string_view name) {
  console << "Unable to open " << ShortenedText(name, kLongestShownName) << " for appending.\n";
}

}  // namespace gep
