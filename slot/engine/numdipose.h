#pragma once
// Short amount texts for cell labels ("12K", "25M", "3B") and their reading back into plain
// decimal text for the slot interface's win figure.
#include <string>
#include <string_view>

/// Amount shortening (static only; no state).
class Numdipose {
 public:
  Numdipose() = delete;

  /// The short form of a decimal text: unchanged below 1,000; else the leading 1 to 3 digits,
  /// rounded on the next digit, with "K" (4 to 6 integer digits), "M" (7 to 9) or "B" (10 and
  /// more, thousands-separated). A rounding that reaches 1,000 moves to the next suffix (999,999
  /// reads "1M"). A text that is not a number is returned unchanged.
  static std::string NumFormat(std::string_view num);
  /// The plain decimal text of a number that may carry a "K", "M" or "B" suffix, scale kept
  /// ("1.5K" -> "1500.0"); "0" with a warning when it does not parse.
  static std::string FormatNum(std::string_view num);
};
