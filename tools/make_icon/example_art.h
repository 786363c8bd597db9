// The pictures the examples load, drawn on the current canvas.
#pragma once

#include <string_view>

/// One picture: its file name beside the examples, its side in pixels, and how to draw it on
/// size x size window pixels over a transparent background.
struct ExampleArt {
  std::string_view fileName;
  int size;
  void (*draw)();
};

/// A wooden crate: a frame of dark planks round lighter boards, braced corner to corner.
void drawCrate();
/// A yellow ball with a face, transparent outside the ball.
void drawFace();

inline constexpr ExampleArt EXAMPLE_ART[] = {
    {"crate.png", 64, drawCrate},
    {"face.png", 64, drawFace},
};
