/*
 * Checks that Assign replaces a list's old items with copies of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "dfe/base/ObjectList.h"

using namespace tarvo;

namespace {
struct Item {
  std::string name;
  int value = 0;
};
}  // namespace

TEST(ObjectListAssignTest, CopiesItemsWithoutSharingThem) {
  TZUReObjectList<Item> source;
  source.New()->name = "a";
  source.New()->value = 2;

  TZUReObjectList<Item> target;
  target.New()->name = "old";
  target.Assign(source);

  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Items(0)->name, "a");
  EXPECT_EQ(target.Items(1)->value, 2);
  EXPECT_NE(target.Items(0), source.Items(0));

  // Renaming, then clearing, the source would show in the target if they shared items.
  source.Items(0)->name = "changed";
  source.Clear();
  EXPECT_EQ(target.Items(0)->name, "a");

  // An Assign that cleared first would leave 0 here.
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);
}
