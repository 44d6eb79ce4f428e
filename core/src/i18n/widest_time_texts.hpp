#pragma once
// The texts that show how much room a city row's time line can need: the
// clock time, and the span of a selection (on the same day, on another day,
// or across midnight). A row's name column is made as wide as the widest of
// them, so that selecting hours never widens it and the hour strips beside
// it stay where they are.
#include <string>
#include <vector>

#include "i18n/language.hpp"

namespace tav {

struct WidestTimeTexts {
  std::vector<std::string> clock;  // shown without a selection
  std::vector<std::string> span;   // shown while hours are selected
};

// Samples of every form the language writes on the given clock, each with
// every weekday and both halves of the day. The digits are taken as equally
// wide (the style sheet asks for tabular figures), so one two-digit hour
// stands for all of them.
WidestTimeTexts widest_time_texts(const Language& language, bool hour12);

}  // namespace tav
