// A line of text for the platform's drawing tests, the platform's own rather than any
// application's: both cases, descenders, digits and punctuation in 93 cells, its glyph pixels
// from the second column of the first cell to the seventh of the last.
#pragma once

#include <string_view>

namespace platformtest {

inline constexpr std::string_view SAMPLE_LINE =
    "Pack my box with five dozen liquor jugs; THE QUICK BROWN FOX JUMPS OVER A LAZY DOG! "
    "123456789";

}  // namespace platformtest
