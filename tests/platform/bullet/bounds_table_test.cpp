// The bounds table every query starts from: it must visit exactly the boxes a query's box
// overlaps, in index order, whatever the count (the columns grow in words of eight and
// are read 64 rows at a time) and even for a query without end.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/bullet/bounds_table.h"

namespace test {
namespace {

using engine::bullet::Aabb;
using engine::bullet::BoundsTable;
using math::Vector3;

constexpr float kInf = std::numeric_limits<float>::infinity();

// A box of 0.8 around x = i.
Aabb Around(float x) { return {{x - 0.4f, -0.4f, -0.4f}, {x + 0.4f, 0.4f, 0.4f}}; }

std::vector<std::size_t> Visited(const BoundsTable& table, const Aabb& query) {
  std::vector<std::size_t> seen;
  table.ForEachOverlapping(query, [&](std::size_t i) { seen.push_back(i); });
  return seen;
}

class BoundsTableCounts : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BoundsTableCounts, VisitExactlyTheOverlappedBoxesInOrder) {
  const std::size_t n = GetParam();
  BoundsTable table;
  for (std::size_t i = 0; i < n; ++i) table.Add(Around(static_cast<float>(i)));
  ASSERT_EQ(table.size(), n);

  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  EXPECT_EQ(Visited(table, {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}}), all) << "a query without end";

  const std::size_t last = n - 1;
  EXPECT_EQ(Visited(table, Around(static_cast<float>(last))), std::vector<std::size_t>{last});
  EXPECT_TRUE(Visited(table, Around(static_cast<float>(n) + 1)).empty()) << "beyond the last box";

  // A box moved onto the first one is found beside it, still in index order.
  table.Set(last, Around(0));
  EXPECT_EQ(Visited(table, Around(0)), (n == 1 ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, last}));
}

INSTANTIATE_TEST_SUITE_P(Counts, BoundsTableCounts, ::testing::Values(1, 7, 8, 9, 63, 64, 65, 130));

TEST(BoundsTable, ClearedTableFindsNothingAndRefillsFromTheStart) {
  BoundsTable table;
  for (int i = 0; i < 12; ++i) table.Add(Around(static_cast<float>(i)));
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_TRUE(Visited(table, {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}}).empty());
  table.Add(Around(3));
  EXPECT_EQ(Visited(table, {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}}), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace test
