// The mapping from the windowing library's keys to the key codes of key_codes.h. It spells out
// the library's numbers, checked against the library's own constants in key_mapping.cpp, so that
// the mapping can be tested without the library.
#pragma once

#include <optional>

namespace platform {

/// The windowing library's (GLFW 3.3) key and modifier numbers that the mapping below reads.
/// key_mapping.cpp checks at compile time that they equal the library's own constants, so this
/// header and its users need not include the library.
namespace windowing {
inline constexpr int KEY_UNKNOWN = -1;
inline constexpr int KEY_SPACE = 32;
/// The printable keys 39..96 are numbered by the US character they carry, letters upper case.
inline constexpr int KEY_APOSTROPHE = 39;
inline constexpr int KEY_0 = 48;
inline constexpr int KEY_9 = 57;
inline constexpr int KEY_A = 65;
inline constexpr int KEY_Z = 90;
inline constexpr int KEY_GRAVE_ACCENT = 96;
inline constexpr int KEY_WORLD_1 = 161;
inline constexpr int KEY_WORLD_2 = 162;
inline constexpr int KEY_ESCAPE = 256;
inline constexpr int KEY_ENTER = 257;
inline constexpr int KEY_TAB = 258;
inline constexpr int KEY_BACKSPACE = 259;
inline constexpr int KEY_INSERT = 260;
inline constexpr int KEY_DELETE = 261;
inline constexpr int KEY_RIGHT = 262;
inline constexpr int KEY_LEFT = 263;
inline constexpr int KEY_DOWN = 264;
inline constexpr int KEY_UP = 265;
inline constexpr int KEY_PAGE_UP = 266;
inline constexpr int KEY_PAGE_DOWN = 267;
inline constexpr int KEY_HOME = 268;
inline constexpr int KEY_END = 269;
inline constexpr int KEY_CAPS_LOCK = 280;
inline constexpr int KEY_F1 = 290;
inline constexpr int KEY_F12 = 301;
inline constexpr int KEY_F13 = 302;
inline constexpr int KEY_KP_0 = 320;
inline constexpr int KEY_KP_9 = 329;
inline constexpr int KEY_KP_DECIMAL = 330;
inline constexpr int KEY_KP_DIVIDE = 331;
inline constexpr int KEY_KP_MULTIPLY = 332;
inline constexpr int KEY_KP_SUBTRACT = 333;
inline constexpr int KEY_KP_ADD = 334;
inline constexpr int KEY_KP_ENTER = 335;
inline constexpr int KEY_KP_EQUAL = 336;
inline constexpr int KEY_LEFT_SHIFT = 340;
inline constexpr int KEY_MENU = 348;
inline constexpr int MOD_SHIFT = 0x0001;
inline constexpr int MOD_CONTROL = 0x0002;
inline constexpr int MOD_ALT = 0x0004;
}  // namespace windowing

/// Our key code for a windowing-library key, or nothing for keys that have none (modifiers,
/// lock keys, F13 and above, unknown keys without a character).
/// - `windowingKey`: the library's key number (windowing::KEY_*), which names a key by its
///   position on a US keyboard.
/// - `mods`: the library's modifier bits; only Shift matters, and only for letters.
/// - `keyName`: the character that the active keyboard layout puts on the key, as UTF-8 (the
///   library's key name), or null when the library has none. A single printable Latin-1
///   character (32..126, 160..255) wins over the US character; anything else falls back to it.
/// Letters come out lower case, upper case with Shift (Latin-1 letters too); other printable
/// keys give their unshifted character. Backspace is 127, Return and keypad Enter 13, Tab 9,
/// Escape 27; the keypad's digits and operators give their characters.
std::optional<int> keyCodeFor(int windowingKey, int mods, const char* keyName);

}  // namespace platform
