// The bounds table every query starts from: it must visit exactly the boxes a query's box
// overlaps, in index order, whatever the count (the columns grow in words of eight and
// are read 64 rows at a time; from BoundsTable::kGridFrom boxes on a grid lists them) and
// even for a query without end.
#include <gtest/gtest.h>

#include <limits>
#include <random>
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

// What a pass over every box finds: the answer the grid must give.
std::vector<std::size_t> Overlapping(const std::vector<Aabb>& boxes, const Aabb& q) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Aabb& b = boxes[i];
    if (b.min.x <= q.max.x && q.min.x <= b.max.x && b.min.y <= q.max.y && q.min.y <= b.max.y && b.min.z <= q.max.z &&
        q.min.z <= b.max.z)
      out.push_back(i);
  }
  return out;
}

// Many pieces of a stage editor's size, with walls along the whole stage, a box without
// bounds and boxes that move (across cells, into a wall's size and back): every query,
// short casts and long ones, finds what the pass over all boxes finds, in the same order.
TEST(BoundsTable, GridOfManyBoxesFindsWhatAPassOverAllFinds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-60, 60), size(0.2f, 3), reach(0.05f, 12);
  auto piece = [&] {
    const Vector3 at{place(rng), place(rng), 0};
    const Vector3 half{size(rng) / 2, size(rng) / 2, 0.5f};
    return Aabb{at - half, at + half};
  };
  std::vector<Aabb> boxes;
  for (int i = 0; i < 1500; ++i) boxes.push_back(piece());
  boxes[10] = {{-70, -61, -1}, {70, -60, 1}};  // a floor along the whole stage
  boxes[700] = {{-61, -70, -1}, {-60, 70, 1}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  boxes[900] = {{nan, nan, nan}, {nan, nan, nan}};
  BoundsTable table;
  for (const Aabb& b : boxes) table.Add(b);

  auto check = [&](int round) {
    for (int k = 0; k < 300; ++k) {
      const Vector3 at{place(rng), place(rng), 0};
      const float r = reach(rng);
      const Aabb q{at - Vector3{r, r * 0.5f, 0.5f}, at + Vector3{r * 0.5f, r, 0.5f}};
      ASSERT_EQ(Visited(table, q), Overlapping(boxes, q)) << "round " << round << ", query " << k;
    }
    const Aabb behind{{-100, -100, 5}, {100, 100, 6}};  // every cell, but nothing at that depth
    EXPECT_TRUE(Visited(table, behind).empty());
  };
  check(0);
  for (int round = 1; round <= 3; ++round) {
    for (int k = 0; k < 200; ++k) {
      const std::size_t i = std::uniform_int_distribution<std::size_t>(0, boxes.size() - 1)(rng);
      boxes[i] = k % 50 == 0 ? Aabb{{-65, 20, -1}, {65, 21, 1}} : piece();
      table.Set(i, boxes[i]);
    }
    check(round);
  }
}

}  // namespace
}  // namespace test
