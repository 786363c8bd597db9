// The mapping from the windowing library's keys to application key codes.
#include "platform/key_mapping.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ballpit/platform/key_codes.h"

namespace platform {
namespace {

namespace wk = windowing;

// One row of the table: the three inputs of `keyCodeFor` and the code it must return.
struct KeyCase {
  // Shown in failures and also turned into the test's name, so it has to stay unique even after
  // punctuation and spaces become underscores.
  const char* what;
  int windowingKey;
  int mods;
  // The layout's name for the key in UTF-8, or null when there is none. When it decodes to a
  // single printable Latin-1 character it takes precedence over `windowingKey`.
  const char* keyName;
  // Empty for keys that must give no code at all, which is different from a code of 0.
  std::optional<int> expected;
};

// GoogleTest prints the parameter of a failing test through this; without it the output would be
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.what; }

class KeyCodeMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodeMapping, GivesTheCodeApplicationsSee) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(keyCodeFor(c.windowingKey, c.mods, c.keyName), c.expected) << c.what;
}

constexpr int SHIFT = wk::MOD_SHIFT;
// Used to show that Control leaves a letter as it is: the result is 'a', not a control character.
constexpr int CTRL = wk::MOD_CONTROL;

// Function keys count up from 257, so F7 is 257 + 6 = 263 and F12 is 268; F13 has no code. The
// name "\xC3\xB6" decodes to 0xF6, and Shift takes off 0x20 to give 0xD6, as it does for ASCII
// letters. Shift leaves digits alone. Four names are refused and give 'q' instead: U+0439 is above
// 0xFF, "qq" is two characters, "\xC3" lacks its second byte, and "\xC2\x85" is the control
// character 0x85.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodeMapping,
    testing::Values(
        // The keys the sandbox reacts to.
        KeyCase{"backspace", wk::KEY_BACKSPACE, 0, nullptr, 127},
        KeyCase{"backspace with shift", wk::KEY_BACKSPACE, SHIFT, nullptr, 127},
        KeyCase{"left", wk::KEY_LEFT, 0, nullptr, 356},
        KeyCase{"up", wk::KEY_UP, 0, nullptr, 357},
        KeyCase{"right", wk::KEY_RIGHT, 0, nullptr, 358},
        KeyCase{"down", wk::KEY_DOWN, 0, nullptr, 359},
        KeyCase{"escape", wk::KEY_ESCAPE, 0, nullptr, 27},
        // Other controls and special keys.
        KeyCase{"return", wk::KEY_ENTER, 0, nullptr, 13},
        KeyCase{"keypad enter", wk::KEY_KP_ENTER, 0, nullptr, 13},
        KeyCase{"tab", wk::KEY_TAB, 0, nullptr, 9},
        KeyCase{"delete is not backspace", wk::KEY_DELETE, 0, nullptr, KEY_DELETE},
        KeyCase{"insert", wk::KEY_INSERT, 0, nullptr, 364},
        KeyCase{"page up", wk::KEY_PAGE_UP, 0, nullptr, 360},
        KeyCase{"page down", wk::KEY_PAGE_DOWN, 0, nullptr, 361},
        KeyCase{"home", wk::KEY_HOME, 0, nullptr, 362},
        KeyCase{"end", wk::KEY_END, 0, nullptr, 363},
        KeyCase{"F1", wk::KEY_F1, 0, nullptr, 257},
        KeyCase{"F7", wk::KEY_F1 + 6, 0, nullptr, 263},
        KeyCase{"F12", wk::KEY_F12, 0, nullptr, 268},
        // Letters, with and without a layout name, honour Shift and nothing else.
        KeyCase{"a", wk::KEY_A, 0, "a", 'a'},
        KeyCase{"shift a", wk::KEY_A, SHIFT, "a", 'A'},
        KeyCase{"z without a name", wk::KEY_Z, 0, nullptr, 'z'},
        KeyCase{"shift z without a name", wk::KEY_Z, SHIFT, nullptr, 'Z'},
        KeyCase{"control a", wk::KEY_A, CTRL, "a", 'a'},
        // The layout's character wins: the US 'Y' position carries 'z' on a German keyboard,
        // the US ';' position carries 'o with diaeresis' (Latin-1 0xF6).
        KeyCase{"German z", 'Y', 0, "z", 'z'},
        KeyCase{"German shift z", 'Y', SHIFT, "z", 'Z'},
        KeyCase{"German o umlaut", ';', 0, "\xC3\xB6", 0xF6},
        KeyCase{"German shift o umlaut", ';', SHIFT, "\xC3\xB6", 0xD6},
        KeyCase{"French ampersand on 1", wk::KEY_0 + 1, 0, "&", '&'},
        KeyCase{"unknown key with a name", wk::KEY_UNKNOWN, 0, "\xC3\xA7", 0xE7},
        // Names that are no single Latin-1 character fall back to the US character.
        KeyCase{"Cyrillic on q", 'Q', 0, "\xD0\xB9", 'q'},
        KeyCase{"two characters", 'Q', 0, "qq", 'q'},
        KeyCase{"malformed UTF-8", 'Q', 0, "\xC3", 'q'},
        KeyCase{"C1 control", 'Q', 0, "\xC2\x85", 'q'},
        // Other printable keys give their unshifted character.
        KeyCase{"space", wk::KEY_SPACE, 0, nullptr, ' '},
        KeyCase{"digit", wk::KEY_0 + 7, 0, "7", '7'},
        KeyCase{"shift digit", wk::KEY_0 + 7, SHIFT, "7", '7'},
        KeyCase{"grave accent", wk::KEY_GRAVE_ACCENT, 0, nullptr, '`'},
        KeyCase{"apostrophe", wk::KEY_APOSTROPHE, 0, nullptr, '\''},
        KeyCase{"keypad 0", wk::KEY_KP_0, 0, nullptr, '0'},
        KeyCase{"keypad 9", wk::KEY_KP_9, 0, nullptr, '9'},
        KeyCase{"keypad decimal", wk::KEY_KP_DECIMAL, 0, nullptr, '.'},
        KeyCase{"keypad divide", wk::KEY_KP_DIVIDE, 0, nullptr, '/'},
        KeyCase{"keypad multiply", wk::KEY_KP_MULTIPLY, 0, nullptr, '*'},
        KeyCase{"keypad subtract", wk::KEY_KP_SUBTRACT, 0, nullptr, '-'},
        KeyCase{"keypad add", wk::KEY_KP_ADD, 0, nullptr, '+'},
        KeyCase{"keypad equal", wk::KEY_KP_EQUAL, 0, nullptr, '='},
        // Keys without a code.
        KeyCase{"shift key", wk::KEY_LEFT_SHIFT, SHIFT, nullptr, std::nullopt},
        KeyCase{"caps lock", wk::KEY_CAPS_LOCK, 0, nullptr, std::nullopt},
        KeyCase{"menu", wk::KEY_MENU, 0, nullptr, std::nullopt},
        KeyCase{"F13", wk::KEY_F13, 0, nullptr, std::nullopt},
        KeyCase{"non-US key without a name", wk::KEY_WORLD_1, 0, nullptr, std::nullopt},
        KeyCase{"unknown key without a name", wk::KEY_UNKNOWN, 0, nullptr, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and rejects
      // duplicates, so "shift a" becomes "shift_a" and "malformed UTF-8" becomes
      // "malformed_UTF_8".
      std::string name;
      for (const char c : std::string_view(param.param.what)) {
        // The cast matters because `std::isalnum` is undefined for negative values, which a plain
        // char outside ASCII can have.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

}  // namespace
}  // namespace platform
