// The immediate-mode drawing calls. Each call is recorded into the current canvas's batch
// (see canvas.h); nothing reaches OpenGL until the canvas flushes at the end of the frame.
// Coordinates are logical pixels: origin top-left, x to the right, y downwards. A logical pixel
// is s x s device pixels (those of the framebuffer) on a display of content scale s, as the
// window system reports it, so that a 1024 x 768 window is as large on a 2x panel as on a 1x
// one, only sharper; at scale 1 the two are the same. Input reaches BaseApp in logical pixels
// too.
// Without a current canvas the calls do nothing. The background and the view size are the
// running application's; without one they are kept for tests that stand in for a window.
// Images and drawImage are in image.h.
#pragma once

#include <span>
#include <string_view>

#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

namespace platform {

/// The colour the window is cleared to before every frame (opaque black until set).
void background(int r, int g, int b, int a = 255);
Color getBackground();

/// The current drawing colour.
void setColor(int gray);                       ///< (gray, gray, gray), opaque
void setColor(int r, int g, int b);            ///< opaque
void setColor(int r, int g, int b, int a);
void setColor(Color color);
void setColor(Color color, int alpha);         ///< color's red, green and blue with `alpha`
Color getColor();

/// The current transform: a matrix stack applied to every vertex as it is recorded.
void pushMatrix();
void popMatrix();
void translate(float x, float y, float z = 0);
void rotate(float degrees, float axisX, float axisY, float axisZ);
void rotate(float degrees);                    ///< about the screen normal (0, 0, 1)
/// Multiplies local x by sx and y by sy about the local origin; like translate and rotate it
/// applies first, in local coordinates, until popMatrix. Any finite factor: a negative one
/// mirrors, 0 flattens what follows to a line or a point. A factor that is not finite is
/// refused ("scale : - factors must be finite -" at Error) and changes nothing. Shapes and text
/// are scaled; lines keep their width (setLineWidth).
void scale(float sx, float sy);

/// The number of segments of every disc that circle draws.
inline constexpr int CIRCLE_SEGMENTS = 20;
/// The rim of every disc that circle draws, on the unit circle: CIRCLE_SEGMENTS points from
/// (1, 0) on, turning from +x towards +y. Lives as long as the program.
std::span<const Vec2f, CIRCLE_SEGMENTS> unitCircle();

/// A filled disc, a polygon of CIRCLE_SEGMENTS segments, centred at (x, y) with `radius` in
/// pixels.
void circle(float x, float y, float radius);
/// One filled triangle with corners in pixels.
void triangle(Vec2f a, Vec2f b, Vec2f c);
/// A filled rectangle with its top-left corner at (x, y), w x h pixels.
void rect(float x, float y, float w, float h);
/// A filled convex polygon of 3 or more corners in pixels, in order (either way round).
void polygon(std::span<const Vec2f> points);
/// A line one pixel wide from a to b, crisp on scaled displays: between whole coordinates
/// along a row or a column it paints exactly the pixels of that row (or column) from a up to
/// b, b's own pixel excluded (see Canvas::line). That is at line width 1; a wider line is
/// centred on those pixels.
void line(Vec2f a, Vec2f b);
/// Lines from each point to the next, and back to the first when `closed`; wider than 1, they
/// are joined at their corners (see Canvas::polyline).
void polyline(std::span<const Vec2f> points, bool closed);
/// Outlines in the current colour and line width, closed and joined at every corner, centred
/// on the edge of the shape that circle, rect and polygon fill (see Canvas::polygonOutline):
/// half the width lies inside it, half outside.
void circleOutline(float x, float y, float radius);
void rectOutline(float x, float y, float w, float h);
void polygonOutline(std::span<const Vec2f> points);

/// The style stack saves and restores the colour, the blending mode and the line width.
void pushStyle();
void popStyle();
/// The width of lines, polylines and outlines in logical pixels, 1 until set, not scaled by
/// the transform. Below 1 (0 and negative widths too) and NaN draw 1 pixel wide; wider lines
/// take the nearest whole number of device pixels, so a line of width 3 along a row paints
/// exactly 3 rows, and polylines of them are joined at their corners (see Canvas::line).
void setLineWidth(float logicalPx);
/// The width lines are drawn at: from 1 to Canvas::MAX_LINE_WIDTH; 1 without a canvas.
float getLineWidth();
/// Blend what follows by source alpha and one minus source alpha; off by default, in which
/// case alpha is ignored and drawing is opaque.
void enableAlphaBlending();
void disableAlphaBlending();

/// One line of the built-in 8 x 13 bitmap font in the current colour. (x, y) is the left end
/// of the baseline; each character advances 8 pixels and owns the cell of rows y - 11 to
/// y + 2; only the glyph's own pixels are painted. On a scaled display the glyphs stay crisp
/// (see Canvas::drawBitmapString): at a whole scale the text is exactly as at scale 1,
/// magnified.
void drawBitmapString(std::string_view text, float x, float y);

/// The largest size drawText and measureText take.
inline constexpr int TEXT_SIZE_MAX = 1024;
/// The built-in font with every glyph pixel `size` times as large: a square of size x
/// fontBlockPixels(s) device pixels (canvas.h), `size` logical pixels at a whole content scale
/// s. Each character advances 8 such pixels and owns the cell from 11 above the baseline to 2
/// below it. At size 1 this is drawBitmapString, vertex for vertex; at size n it is the size-1
/// text magnified n times about (x, y) rounded to the device grid, so it is as crisp. Under a
/// transform it follows the matrix, as drawBitmapString does. A size below 1 draws at 1, one
/// above TEXT_SIZE_MAX at TEXT_SIZE_MAX.
void drawText(std::string_view text, float x, float y, int size);
/// The width and height of the cells drawText(text, x, y, size) covers, in the units it is
/// given (logical pixels without a transform) at the current canvas's content scale (1 without
/// a canvas): the longest line's characters ('\n' aside) times the advance, by the number of
/// lines times the line height. Every line counts, an empty one too: "" is one line tall and 0
/// wide. Drawn, the cells fill exactly this box, its top-left corner 11 glyph pixels above the
/// baseline's left end as drawText rounds it (within half a device pixel of (x, y)), so
/// `x = (getWidth() - measureText(s, 3).x) / 2` centres s.
Vec2f measureText(std::string_view text, int size);

/// The window's current size in logical pixels (1024 x 768 as the sandbox creates it).
int getWidth();
int getHeight();
/// Set by the window on creation and on every resize; tests set it to stand in for one.
void setViewSize(int width, int height);

}  // namespace platform
