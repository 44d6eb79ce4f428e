// What becomes of the end of a press that closed the add-city popover: it
// goes nowhere, and once it is lost on the way (a broken grab, a cancelled
// touch) nothing of it lingers to eat the person's next click.
#include "window/search_dismissal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tav {
namespace {

using Kind = PointerStep::Kind;

// Touch sequences are opaque pointers of the toolkit's: two fingers.
const int kFingers[2] = {};
const void* const kTouch = &kFingers[0];
const void* const kOtherTouch = &kFingers[1];

struct StepCase {
  const char* name;
  ClosingPress closing;
  // Each step, and whether it goes nowhere.
  std::vector<std::pair<PointerStep, bool>> steps;

  friend void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }
};

const StepCase kCases[] = {
    {"ItsReleaseGoesNowhereTheNextClickGoesOn",
     {1, nullptr},
     {{{Kind::release, 1}, true}, {{Kind::press, 1}, false}, {{Kind::release, 1}, false}}},
    {"AnotherButtonsReleaseGoesOn",
     {1, nullptr},
     {{{Kind::release, 3}, false}, {{Kind::release, 1}, true}}},
    {"AReleaseLostToABrokenGrabLeavesTheNextClickWhole",
     {1, nullptr},
     {{{Kind::grab_lost}, false}, {{Kind::press, 1}, false}, {{Kind::release, 1}, false}}},
    {"ANewPressAfterALostReleaseIsThePersons",
     {1, nullptr},
     {{{Kind::press, 1}, false}, {{Kind::release, 1}, false}}},
    {"ATouchsEndGoesNowhere",
     {0, kTouch},
     {{{Kind::release, 0, kOtherTouch}, false}, {{Kind::release, 0, kTouch}, true},
      {{Kind::release, 0, kTouch}, false}}},
    {"ACancelledTouchOwesNothingMore",
     {0, kTouch},
     {{{Kind::cancel, 0, kTouch}, true}, {{Kind::press, 0, kTouch}, false},
      {{Kind::release, 0, kTouch}, false}}},
};

class ClosingPressTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ClosingPressTest, OnlyItsOwnEndGoesNowhere) {
  std::optional<ClosingPress> owed = GetParam().closing;
  int index = 0;
  for (const auto& [step, swallowed] : GetParam().steps) {
    EXPECT_EQ(ends_closing_press(owed, step), swallowed) << "step " << index;
    ++index;
  }
  EXPECT_FALSE(owed.has_value()) << "something is still owed";
}

INSTANTIATE_TEST_SUITE_P(Steps, ClosingPressTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosingPress, NothingOwedSwallowsNothing) {
  std::optional<ClosingPress> owed;
  for (const Kind kind : {Kind::press, Kind::release, Kind::cancel, Kind::grab_lost}) {
    EXPECT_FALSE(ends_closing_press(owed, {kind, 1}));
  }
  EXPECT_FALSE(owed.has_value());
}

}  // namespace
}  // namespace tav
