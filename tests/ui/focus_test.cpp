// Moving the focus over a frame's regions, and finding it again in the next frame's.
#include "ui/focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace recomp::ui {
namespace {

hit region(std::string label, int scope = 0, int nth = 0) {
  return {
      .r = {}, .fn = {}, .label = std::move(label), .primary = false, .scope = scope, .nth = nth};
}

TEST(Focus, TabWalksTheRegionsInDrawingOrderAndWrapsAround) {
  const std::vector<hit> hits{region("A"), region("B"), region("C")};
  struct Case {
    std::optional<Focus> from;
    bool backwards;
    const char* want;
  };
  const Case cases[] = {
      {std::nullopt, false, "A"},  // no focus: the first
      {std::nullopt, true, "C"},   // backwards: the last
      {focusOf(hits[0]), false, "B"},    {focusOf(hits[2]), false, "A"},
      {focusOf(hits[0]), true, "C"},     {focusOf(hits[1]), true, "A"},
      {Focus{0, "gone", 0}, false, "A"},  // a button no longer there counts as none
      {Focus{0, "gone", 0}, true, "C"},
  };
  for (const Case& c : cases) {
    const auto next = stepFocus(hits, c.from, c.backwards);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->label, c.want) << (c.from ? c.from->label : "none") << " " << c.backwards;
  }
  EXPECT_FALSE(stepFocus({}, std::nullopt, false));
  EXPECT_FALSE(stepFocus({}, Focus{0, "A", 0}, true));
}

TEST(Focus, AButtonIsKnownByItsScreenItsLabelAndItsPlaceAmongItsNamesakes) {
  const std::vector<hit> hits{region("Play a", 2, 0), region("Play a", 2, 1), region("Back", 3)};
  EXPECT_EQ(findFocus(hits, {2, "Play a", 1}), &hits[1]);
  EXPECT_EQ(findFocus(hits, {2, "Play a", 0}), &hits[0]);
  EXPECT_EQ(findFocus(hits, {2, "Play a", 2}), nullptr);
  EXPECT_EQ(findFocus(hits, {2, "Back", 0}), nullptr);  // another screen's
  EXPECT_EQ(findFocus(hits, {3, "Back", 0}), &hits[2]);
  // Stepping from a namesake goes on from that one, not from the first of the name.
  EXPECT_EQ(stepFocus(hits, Focus{2, "Play a", 1}, false), (Focus{3, "Back", 0}));
}

}  // namespace
}  // namespace recomp::ui
