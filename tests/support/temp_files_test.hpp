// A test fixture with a fresh directory of its own for the files it writes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/files.hpp"

namespace gep::test_support {

class TempFilesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  // Writes `text` to the file `name` of the directory; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    WriteFile(dir_.File(name), text);
    return dir_.File(name);
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }

  TempDir dir_;
};

}  // namespace gep::test_support
