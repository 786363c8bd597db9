// The key codes that reach BaseApp::keyPressed and keyReleased: printable keys as their
// character code, other ordinary keys as ASCII controls, special keys as 256 + their number.
#pragma once

namespace platform {

inline constexpr int KEY_BACKSPACE = 127;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_RETURN = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_SPECIAL = 256;
inline constexpr int KEY_F1 = KEY_SPECIAL + 1;  ///< F1..F12 are 257..268
inline constexpr int KEY_F12 = KEY_SPECIAL + 12;
inline constexpr int KEY_LEFT = KEY_SPECIAL + 100;
inline constexpr int KEY_UP = KEY_SPECIAL + 101;
inline constexpr int KEY_RIGHT = KEY_SPECIAL + 102;
inline constexpr int KEY_DOWN = KEY_SPECIAL + 103;
inline constexpr int KEY_PAGE_UP = KEY_SPECIAL + 104;
inline constexpr int KEY_PAGE_DOWN = KEY_SPECIAL + 105;
inline constexpr int KEY_HOME = KEY_SPECIAL + 106;
inline constexpr int KEY_END = KEY_SPECIAL + 107;
inline constexpr int KEY_INSERT = KEY_SPECIAL + 108;
/// The forward-delete key is a special key of its own, so that only backspace (127) means
/// "delete the newest" to an application.
inline constexpr int KEY_DELETE = KEY_SPECIAL + 111;

}  // namespace platform
