// Maps the windowing library's keys to the key codes that applications receive.
#include "ballpit/platform/key_codes.h"

#include <string_view>

namespace platform {
namespace {

namespace wk = windowing;

// The one code point of `utf8`, or nothing when the text is empty, malformed or longer.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    length = 1;
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (utf8.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint;
}

bool isLowerLetter(int c) {
  // Latin-1's lower-case letters are 0xE0..0xFE without the division sign; 0xFF (y with
  // diaeresis) has no upper case in Latin-1.
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

bool isUpperLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Letters follow Shift; everything else is the character as given.
int applyShift(int c, bool shift) {
  if (shift && isLowerLetter(c)) return c - 0x20;
  if (!shift && isUpperLetter(c)) return c + 0x20;
  return c;
}

// The character a printable key carries on a US keyboard, or nothing.
std::optional<int> usCharacter(int key) {
  if (key == wk::KEY_SPACE) return ' ';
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

std::optional<int> keyCodeFor(int windowingKey, int mods, const char* keyName) {
  if (auto code = controlOrSpecial(windowingKey)) return code;

  const bool shift = (mods & wk::MOD_SHIFT) != 0;
  if (keyName != nullptr) {
    const auto layoutChar = singleCodePoint(keyName);
    const bool printable = layoutChar && ((*layoutChar >= 32 && *layoutChar < 127) ||
                                          (*layoutChar >= 0xA0 && *layoutChar <= 0xFF));
    if (printable) {
      return applyShift(static_cast<int>(*layoutChar), shift);
    }
  }
  if (auto c = usCharacter(windowingKey)) return applyShift(*c, shift);
  return std::nullopt;
}

}  // namespace platform
