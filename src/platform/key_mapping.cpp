// Maps the windowing library's keys to the key codes that applications receive.
#include "key_mapping.h"

#include <string_view>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ballpit/platform/key_codes.h"

namespace platform {

// key_mapping.h spells out the library's numbers so that the mapping can be tested without it.
static_assert(windowing::KEY_UNKNOWN == GLFW_KEY_UNKNOWN);
// These checks run at compile time: a number that differs from the library's stops the build.
static_assert(windowing::KEY_SPACE == GLFW_KEY_SPACE);
static_assert(windowing::KEY_APOSTROPHE == GLFW_KEY_APOSTROPHE);
// Only the ends of the run are compared; the keys between are taken to be consecutive.
static_assert(windowing::KEY_0 == GLFW_KEY_0 && windowing::KEY_9 == GLFW_KEY_9);
static_assert(windowing::KEY_A == GLFW_KEY_A && windowing::KEY_Z == GLFW_KEY_Z);
// usCharacter returns these keys' numbers as characters, which is right only while the library
// numbers them by their ASCII codes.
static_assert(GLFW_KEY_SEMICOLON == ';' && GLFW_KEY_LEFT_BRACKET == '[' &&
              GLFW_KEY_BACKSLASH == '\\' && GLFW_KEY_RIGHT_BRACKET == ']');
static_assert(windowing::KEY_GRAVE_ACCENT == GLFW_KEY_GRAVE_ACCENT);
static_assert(windowing::KEY_WORLD_1 == GLFW_KEY_WORLD_1);
static_assert(windowing::KEY_WORLD_2 == GLFW_KEY_WORLD_2);
static_assert(windowing::KEY_ESCAPE == GLFW_KEY_ESCAPE);
static_assert(windowing::KEY_ENTER == GLFW_KEY_ENTER);
static_assert(windowing::KEY_TAB == GLFW_KEY_TAB);
static_assert(windowing::KEY_BACKSPACE == GLFW_KEY_BACKSPACE);
static_assert(windowing::KEY_INSERT == GLFW_KEY_INSERT);
static_assert(windowing::KEY_DELETE == GLFW_KEY_DELETE);
static_assert(windowing::KEY_RIGHT == GLFW_KEY_RIGHT);
static_assert(windowing::KEY_LEFT == GLFW_KEY_LEFT);
static_assert(windowing::KEY_DOWN == GLFW_KEY_DOWN);
static_assert(windowing::KEY_UP == GLFW_KEY_UP);
static_assert(windowing::KEY_PAGE_UP == GLFW_KEY_PAGE_UP);
static_assert(windowing::KEY_PAGE_DOWN == GLFW_KEY_PAGE_DOWN);
static_assert(windowing::KEY_HOME == GLFW_KEY_HOME);
static_assert(windowing::KEY_END == GLFW_KEY_END);
static_assert(windowing::KEY_CAPS_LOCK == GLFW_KEY_CAPS_LOCK);
// controlOrSpecial counts from F1, so both ends of the run have to match.
static_assert(windowing::KEY_F1 == GLFW_KEY_F1 && windowing::KEY_F12 == GLFW_KEY_F12);
static_assert(windowing::KEY_F13 == GLFW_KEY_F13);
static_assert(windowing::KEY_KP_0 == GLFW_KEY_KP_0 && windowing::KEY_KP_9 == GLFW_KEY_KP_9);
static_assert(windowing::KEY_KP_DECIMAL == GLFW_KEY_KP_DECIMAL);
static_assert(windowing::KEY_KP_DIVIDE == GLFW_KEY_KP_DIVIDE);
static_assert(windowing::KEY_KP_MULTIPLY == GLFW_KEY_KP_MULTIPLY);
static_assert(windowing::KEY_KP_SUBTRACT == GLFW_KEY_KP_SUBTRACT);
static_assert(windowing::KEY_KP_ADD == GLFW_KEY_KP_ADD);
static_assert(windowing::KEY_KP_ENTER == GLFW_KEY_KP_ENTER);
static_assert(windowing::KEY_KP_EQUAL == GLFW_KEY_KP_EQUAL);
static_assert(windowing::KEY_LEFT_SHIFT == GLFW_KEY_LEFT_SHIFT);
static_assert(windowing::KEY_MENU == GLFW_KEY_MENU);
static_assert(windowing::MOD_SHIFT == GLFW_MOD_SHIFT);
static_assert(windowing::MOD_CONTROL == GLFW_MOD_CONTROL);
static_assert(windowing::MOD_ALT == GLFW_MOD_ALT);
namespace {

namespace wk = windowing;

// The one code point of `utf8`, or nothing when the text is empty, malformed or longer.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the test for
  // ASCII below.
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    length = 1;
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // A lead byte of the form 110xxxxx starts two bytes and carries the top five bits. The longer
    // forms carry four and three.
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    // A continuation byte (0x80 to 0xBF) cannot start a character, and 0xF8 and above do not occur
    // in UTF-8.
    return std::nullopt;
  }
  // The text must be exactly this one character: "ab" has length 1 by its lead but size 2, so it
  // gives nothing.
  if (utf8.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits. For 0xC3 0xA9 the lead leaves 3, which shifts to 0xC0,
    // and 0x29 joins it to make 0xE9, e with acute.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint;
}

bool isLowerLetter(int c) {
  // Latin-1's lower-case letters are 0xE0..0xFE without the division sign; 0xFF (y with
  // diaeresis) has no upper case in Latin-1.
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

// 0xD7 is the multiplication sign. 0xDF, sharp s, is in neither range, as it has no partner 0x20
// away, so Shift leaves it alone.
bool isUpperLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Letters follow Shift; everything else is the character as given.
int applyShift(int c, bool shift) {
  if (shift && isLowerLetter(c)) return c - 0x20;
  // Needed because the library numbers letter keys by their capitals: without Shift, key 65 ('A')
  // becomes 97 ('a').
  if (!shift && isUpperLetter(c)) return c + 0x20;
  return c;
}

// The character a printable key carries on a US keyboard, or nothing.
std::optional<int> usCharacter(int key) {
  if (key == wk::KEY_SPACE) return ' ';
  // Takes in the digits, letters and punctuation, whose key numbers are their characters.
  if (key >= wk::KEY_APOSTROPHE && key <= wk::KEY_GRAVE_ACCENT) return key;
  if (key >= wk::KEY_KP_0 && key <= wk::KEY_KP_9) return '0' + (key - wk::KEY_KP_0);
  switch (key) {
    case wk::KEY_KP_DECIMAL: return '.';
    case wk::KEY_KP_DIVIDE: return '/';
    case wk::KEY_KP_MULTIPLY: return '*';
    case wk::KEY_KP_SUBTRACT: return '-';
    case wk::KEY_KP_ADD: return '+';
    case wk::KEY_KP_EQUAL: return '=';
    default: return std::nullopt;
  }
}

std::optional<int> controlOrSpecial(int key) {
  // F3 is two past F1 and gives KEY_F1 + 2, so the application's codes for F1 to F12 must be
  // consecutive too. F13 and above give nothing here.
  if (key >= wk::KEY_F1 && key <= wk::KEY_F12) return KEY_F1 + (key - wk::KEY_F1);
  switch (key) {
    case wk::KEY_ESCAPE: return KEY_ESC;
    case wk::KEY_ENTER:
    case wk::KEY_KP_ENTER: return KEY_RETURN;
    case wk::KEY_TAB: return KEY_TAB;
    case wk::KEY_BACKSPACE: return KEY_BACKSPACE;
    case wk::KEY_DELETE: return KEY_DELETE;
    case wk::KEY_INSERT: return KEY_INSERT;
    case wk::KEY_LEFT: return KEY_LEFT;
    case wk::KEY_UP: return KEY_UP;
    case wk::KEY_RIGHT: return KEY_RIGHT;
    case wk::KEY_DOWN: return KEY_DOWN;
    case wk::KEY_PAGE_UP: return KEY_PAGE_UP;
    case wk::KEY_PAGE_DOWN: return KEY_PAGE_DOWN;
    case wk::KEY_HOME: return KEY_HOME;
    case wk::KEY_END: return KEY_END;
    default: return std::nullopt;
  }
}

}  // namespace

// Tries three sources in turn: the fixed keys, the character the layout names, and the US
// character. The first to answer wins.
std::optional<int> keyCodeFor(int windowingKey, int mods, const char* keyName) {
  if (auto code = controlOrSpecial(windowingKey)) return code;

  // Only Shift is looked at; Control, Alt and Caps Lock do not change the code.
  const bool shift = (mods & wk::MOD_SHIFT) != 0;
  if (keyName != nullptr) {
    const auto layoutChar = singleCodePoint(keyName);
    // Keeps to Latin-1 without its control codes: below 32, and 127 to 0x9F. The optional is
    // tested before it is read.
    const bool printable = layoutChar && ((*layoutChar >= 32 && *layoutChar < 127) ||
                                          (*layoutChar >= 0xA0 && *layoutChar <= 0xFF));
    if (printable) {
      // On a German layout the key at the US Y is named "z", so it gives 'z', or 'Z' with Shift.
      return applyShift(static_cast<int>(*layoutChar), shift);
    }
  }
  // Reached without a usable name. On a Russian layout the key at the US A is named by U+0444,
  // above 0xFF, so it falls back to 'a'. Shift changes letters only: the 1 key stays '1'.
  if (auto c = usCharacter(windowingKey)) return applyShift(*c, shift);
  // A key with no character, such as Shift itself, ends here when it has no name;
  // InputDispatch::key then ignores its press.
  return std::nullopt;
}

}  // namespace platform
