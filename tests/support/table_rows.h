// Table tests: every row carries a `label`, which names the row's test and is what a
// failure prints:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kRows), test::ByLabel());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test {

struct ByLabel {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.label;
  }
};

// A row prints as its label, where gtest names the parameter of a failing test.
template <class Row>
requires requires(const Row& row) { row.label; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

}  // namespace test
