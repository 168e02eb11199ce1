// Two translations of one gene compared field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "expression/translation.hpp"

namespace gep::test_support {

// Every field a later stage reads; the nodes past the gene are never read.
inline void ExpectSameExpression(const Expression& vector, const Expression& plain, const std::string& where) {
  ASSERT_EQ(vector.length, plain.length) << where;
  EXPECT_EQ(vector.head, plain.head) << where;
  EXPECT_EQ(std::string_view(vector.nodes.data(), vector.length), std::string_view(plain.nodes.data(), plain.length))
      << where;
  EXPECT_EQ(vector.nodeCount, plain.nodeCount) << where;
  EXPECT_EQ(vector.capped, plain.capped) << where;
  EXPECT_EQ(vector.terminalFlags, plain.terminalFlags) << where;
  ASSERT_EQ(vector.functionCount, plain.functionCount) << where;
  for (int f = 0; f < plain.functionCount; ++f) {
    EXPECT_EQ(vector.functionNode[f], plain.functionNode[f]) << where << ", function " << f;
    EXPECT_EQ(vector.firstArgument[f], plain.firstArgument[f]) << where << ", function " << f;
  }
}

}  // namespace gep::test_support
