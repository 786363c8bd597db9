// The icon the window shows in the window system's task bars and switchers.
#pragma once

struct GLFWwindow;

namespace platform {

/// One square image of the icon: size x size RGBA8 pixels, rows from the top.
struct WindowIconImage {
  int size;
  const unsigned char* rgba;
};

/// Offers the window the program's icon at every size it is compiled in with; the window
/// system picks the one it shows.
void setWindowIcon(GLFWwindow* window);

}  // namespace platform
