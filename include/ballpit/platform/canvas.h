// The drawing state behind graphics.h: matrix and style stacks and one CPU batch of
// triangles, handed to a RenderBackend once per frame (or earlier, when the batch is full).
//
// Cost model. A vertex is 12 bytes (x, y as floats, RGBA8). Each vertex is transformed by the
// current matrix as it is recorded, so transforms, colours and blending never start a new
// draw call: a frame costs one drawTriangles call per BATCH_CAPACITY vertices, whatever it
// draws and however much of it is translucent. A disc is 60 vertices (20 triangles), a polygon
// of n corners 3 (n - 2), a rectangle and a line 6; a text line is 6 vertices per horizontal
// run of glyph pixels. The batch and the stacks are cleared,
// never freed, so once a frame has reached its usual size the following frames allocate
// nothing.
//
// Size. A shape that fits in a batch is never split between two: the batch is flushed first
// when the shape would overflow it. A polygon of more than BATCH_CAPACITY / 3 triangles
// (349,528 corners or more) fits in none: its fan fills the batch up to its last whole
// triangle and goes on in the next, so it is drawn whole and in order, at one draw call per
// batch it fills. A polyline is its lines and a text its quads, each of them one whole
// triangle pair in one batch, so they are drawn whole at any length. Nothing is refused for
// its size, and no count overflows: vertices, triangles and draw calls are counted in
// std::size_t, whose range no batch or string approaches.
//
// Lines. A line of any width is 6 vertices; each corner that a wide polyline or an outline
// joins adds 6 (mitred) or 3 (bevelled), so a circle's outline is 240. Their pieces, a side
// with the corner before it, are whole in one batch as lines are.
//
// Blending. A batch is handed over as Blend::Opaque unless it holds a translucent vertex;
// while alpha blending is off, vertices are recorded with alpha 255. A disc drawn right over
// the disc recorded last, with the same matrix, centre and radius, covers exactly its pixels,
// so it adds no vertices: its colour is blended on the CPU into the earlier disc's 60 vertices
// (rounded as 8-bit source-alpha blending rounds). A resting circle's overlay therefore costs
// 60 colour stores and no fill, and a frame of discs and overlays is drawn without blending.
// Polygons and rectangles do the same over their twins. Only a translucent shape over
// something other than its twin makes its batch blend.
//
// Images (image.h) are batched apart, in textured vertices, one draw call per run of one
// image, which shapes drawn between two of its draws join; a frame that draws no image never
// touches that batch.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ballpit/platform/affine.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/render_backend.h"

namespace platform {

class Image;

struct FrameStats {
  std::size_t drawCalls = 0;
  std::size_t blendedDrawCalls = 0;  ///< those of drawCalls handed over as Blend::SourceAlpha
  std::size_t vertices = 0;  ///< coloured and textured
};

/// What pushStyle saves and popStyle restores.
struct Style {
  Color color;                 ///< opaque white by default
  bool alphaBlending = false;
  float lineWidth = 1;         ///< logical pixels, from 1 to MAX_LINE_WIDTH (see setLineWidth)
};

class Canvas {
 public:
  /// Vertices the batch holds before it is flushed: room for 10,000 discs and a text line in
  /// one draw call (12 MiB at most, grown only as far as frames need).
  static constexpr std::size_t BATCH_CAPACITY = std::size_t{1} << 20;
  static constexpr int CIRCLE_SEGMENTS = platform::CIRCLE_SEGMENTS;
  static constexpr std::size_t CIRCLE_VERTICES = 3 * CIRCLE_SEGMENTS;

  /// `backend` must outlive the canvas.
  explicit Canvas(RenderBackend& backend);
  /// Frees the textures it made of images in the backend.
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  /// Starts a frame: resets the matrix to the identity (and empties the matrix stack), drops
  /// anything recorded outside a frame, and hands `setup` (viewport, projection, clear colour)
  /// to the backend. The style carries over from the previous frame.
  void beginFrame(const FrameSetup& setup);
  /// Flushes what is left of the batch and ends the frame. Does nothing outside a frame.
  void endFrame();
  /// Draw calls and vertices handed to the backend by the last completed frame.
  FrameStats lastFrameStats() const;
  /// The vertices recorded since the last flush.
  std::span<const Vertex> pendingVertices() const;

  /// The operations of graphics.h (see there) act on the current canvas. Drawing outside
  /// beginFrame/endFrame is recorded but never reaches the backend.
  void setColor(Color color);
  Color color() const { return style_.color; }
  void setAlphaBlending(bool enabled);
  bool alphaBlending() const { return style_.alphaBlending; }
  /// The width of lines, polylines and outlines in logical pixels (see graphics.h): below 1,
  /// and NaN, taken as 1; above MAX_LINE_WIDTH as MAX_LINE_WIDTH.
  void setLineWidth(float logicalPx);
  float lineWidth() const { return style_.lineWidth; }
  void pushStyle();
  void popStyle();  ///< does nothing on an empty stack

  void pushMatrix();
  void popMatrix();  ///< does nothing on an empty stack
  void translate(float x, float y, float z);
  void rotate(float degrees, float axisX, float axisY, float axisZ);
  void scale(float sx, float sy);  ///< see graphics.h
  /// The current transform becomes matrix() * local: `local` applies first, as translate's
  /// does.
  void multiplyMatrix(const Affine& local);
  /// The current transform from local coordinates to logical pixels.
  const Affine& matrix() const { return matrix_; }

  /// One triangle in local coordinates, in the current colour.
  void triangle(Vec2f a, Vec2f b, Vec2f c);
  /// A filled convex polygon of the points (3 or more; fewer draw nothing), as the triangle
  /// fan (p0, p_i, p_i+1). Drawn right over the polygon recorded last with the same transformed
  /// corners, it recolours that polygon instead, as a disc over its twin does. Any number of
  /// corners is drawn whole; a polygon too large for one batch is split between batches at
  /// its triangles (see Size at the top of this file) and is then nobody's twin.
  void polygon(std::span<const Vec2f> points);
  /// A filled rectangle: the polygon (x, y), (x + w, y), (x + w, y + h), (x, y + h).
  void rect(float x, float y, float w, float h);
  /// A line one logical pixel wide (at content scale s, fontBlockPixels(s) device pixels), from
  /// a to b in local coordinates. Both ends go to the nearest device-pixel corner after the
  /// transform, and the pen covers the pixels below and to the right of the path: a line
  /// between whole coordinates along a row or a column paints exactly that row (or column)
  /// of pixels from a up to b, b's own pixel excluded, with no pixel half covered. A line of
  /// length 0 paints nothing.
  /// That is at line width 1 (setLineWidth). A line of width w is a quad w logical pixels
  /// across, to the nearest whole number of device pixels (fontBlockPixels(w s)), from a to b
  /// with square ends, its edges on the device grid, centred on the pixels the line of width 1
  /// paints (half a device pixel higher and to the left where the two widths' device pixels
  /// differ in parity). The width is not scaled by the transform.
  void line(Vec2f a, Vec2f b);
  /// Lines from each point to the next, and from the last to the first when `closed`; any
  /// number of them, a batch taking as many whole lines as it holds.
  /// At width 1 they are exactly those lines; wider ones are joined as `polygonOutline` joins
  /// them, and an open polyline has square ends at its first and last points.
  void polyline(std::span<const Vec2f> points, bool closed);
  /// The closed polyline through the corners of a polygon (3 or more; fewer draw nothing) in
  /// the current width, centred on its edges as a line is on its path, and joined at every
  /// corner, the first included: mitred while the miter reaches at most MITER_LIMIT half
  /// widths from the corner, bevelled at corners sharper than that (60 degrees). Joined at
  /// width 1 too, so that no corner pixel is missing. A corner's pieces overlap inside it,
  /// which a translucent colour shows. A batch takes each side with its corner whole.
  void polygonOutline(std::span<const Vec2f> points);
  /// The outline of the disc `circle` fills, through the same CIRCLE_SEGMENTS rim points.
  void circleOutline(float x, float y, float radius);
  /// The outline of the rectangle `rect` fills.
  void rectOutline(float x, float y, float w, float h);
  /// How far a miter may reach from its corner, in half line widths.
  static constexpr float MITER_LIMIT = 2;
  /// The widest line, in logical pixels: far beyond any display.
  static constexpr float MAX_LINE_WIDTH = 1 << 20;
  /// A filled disc of CIRCLE_SEGMENTS triangles (centre, p_i, p_i+1) with
  /// p_i = (x + r cos(2 pi i / 20), y + r sin(2 pi i / 20)). Over its twin (see the cost
  /// model) it recolours that disc instead.
  void circle(float x, float y, float radius);
  /// The built-in font (bitmap_font.h): (x, y) is the left end of the baseline, each character
  /// advances FONT_ADVANCE_PX, glyph row 0 lies on row y - FONT_ASCENT_PX, and each run of set
  /// pixels in a glyph row becomes one quad. Characters outside 32..126 paint nothing but
  /// advance; '\n' returns to x on a baseline FONT_LINE_HEIGHT_PX lower. A text of any length
  /// and any number of lines is laid out without overflow (see textPixelRow in
  /// bitmap_font.h); far from the anchor, glyphs are placed as precisely as a float allows.
  ///
  /// On a display of content scale s (the frame's contentScale), a glyph pixel is a square of
  /// fontBlockPixels(s) device pixels, and (x, y) is rounded to the nearest corner of the
  /// device-pixel grid (halves down), so that every glyph pixel covers whole device pixels
  /// and the text stays sharp.
  /// At a whole s that is exactly the scale-1 text magnified: the same baseline and cell,
  /// s x s device pixels per glyph pixel. At a fractional s the text takes the nearest whole
  /// size instead: at 1.25 a glyph pixel is one device pixel (the line is 1/1.25 as long as
  /// the rest of the picture would have it), at 1.5 it is two (4/3 as long: the instruction
  /// line spans 1,488 of the 1,536 device columns of a 1024-pixel-wide window). The left end
  /// of the baseline stays at (x, y), to within half a device pixel.
  void drawBitmapString(std::string_view text, float x, float y);
  /// drawBitmapString with every glyph pixel `size` times as large (size x fontBlockPixels(s)
  /// device pixels), laid out from the same rounded anchor; `size` is clamped to
  /// 1..TEXT_SIZE_MAX. Size 1 records exactly drawBitmapString's vertices.
  void drawText(std::string_view text, float x, float y, int size);
  /// textExtent at this canvas's content scale: the box drawText covers (see graphics.h).
  Vec2f measureText(std::string_view text, int size) const;
  /// `image` over the rectangle (x, y) to (x + w, y + h), tinted by the current colour (see
  /// drawImage in image.h); two triangles (0, 1, 2) and (0, 2, 3) of the corners (x, y),
  /// (x + w, y), (x + w, y + h), (x, y + h) at texture places (0, 0), (1, 0), (1, b), (0, b),
  /// b = height / (height + 2): the image's texture has two rows below it (image_data.h).
  /// The image and its texture are kept until the frame has ended.
  void drawImage(const Image& image, float x, float y, float w, float h);

 private:
  /// The vertices of the filled polygon recorded last, while the batch ends with it.
  struct FillPlace {
    std::size_t first;
    std::size_t count;
  };

  /// Where a disc was recorded: a disc drawn with the same values covers the same pixels.
  struct DiscPlace {
    Affine matrix;
    float x;
    float y;
    float radius;
    friend bool operator==(const DiscPlace&, const DiscPlace&) = default;
  };

  /// Room for `count` more vertices of `color` at the end of the batch, flushing first when
  /// the batch would overflow; the caller writes all of them. `count` is at most
  /// BATCH_CAPACITY.
  Vertex* appendVertices(std::size_t count, Color color);
  /// A polygon of more triangles than a batch holds, in as many batches as it fills.
  void recordSplitFan(std::span<const Vec2f> points, Color color);
  /// Writes triangles [firstTriangle, endTriangle) of the fan of `points`, transformed, to
  /// `out` onwards.
  void writeFan(Vertex* out, std::span<const Vec2f> points, std::size_t firstTriangle,
                std::size_t endTriangle, Color color) const;
  void flush();
  Color vertexColor() const;
  /// A quad with its corners mapped by `matrix`.
  void addQuad(const Affine& matrix, float left, float top, float right, float bottom,
               Color color);
  /// The last CIRCLE_VERTICES of the batch, when they are an opaque disc at `place`.
  Vertex* opaqueDiscAt(const DiscPlace& place);
  /// The path through `points` in the current width with its corners joined (canvas_lines.cpp).
  void joinedPath(std::span<const Vec2f> points, bool closed);
  /// The images' batch and textures (canvas_images.cpp), which alone knows the type.
  struct Images;
  struct ImagesDeleter {
    void operator()(Images* images) const;
  };
  /// Hands the run of one image over, as flush does the coloured batch.
  void flushImages();
  /// The image batch holds at least `size` vertices.
  void growImageBatch(std::size_t size);
  /// The coloured batch, drawn since the pending run's image was last drawn, joins the run,
  /// painted with the image's white texel, so that the run goes on; `size` is the run's size
  /// then, with the image's next draw. Flushes both instead outside a frame or when the image
  /// has no texture.
  void joinRun(std::size_t size);
  /// Lets go of the images that the frame drew (or that were drawn outside a frame).
  void releaseFrameImages();

  RenderBackend& backend_;
  /// The batch is batch_[0, batchSize_). The vector is only ever grown, to the largest batch so
  /// far, so recording a vertex is a plain store: no capacity check and no construction.
  std::vector<Vertex> batch_;
  std::size_t batchSize_ = 0;
  bool batchTranslucent_ = false;
  /// Set while the batch ends with a disc, cleared by anything else recorded or a flush.
  std::optional<DiscPlace> lastDisc_;
  /// Set while the batch ends with a filled polygon, cleared likewise.
  std::optional<FillPlace> lastFill_;
  std::vector<Affine> matrixStack_;
  std::vector<Style> styleStack_;
  Affine matrix_;
  Style style_;
  float contentScale_ = 1;
  bool inFrame_ = false;
  FrameStats frameStats_;
  FrameStats lastFrameStats_;
  /// Made on the first image drawn. While a run of an image is pending, the coloured batch
  /// holds what was drawn after the run's last image, and goes after it.
  std::unique_ptr<Images, ImagesDeleter> images_;
  bool imageRunPending_ = false;
};

/// The side, in device pixels, of one glyph pixel of the bitmap font at `contentScale`: the
/// nearest whole number, at least 1 (also for NaN) and at most 2^20, far beyond any display.
int fontBlockPixels(float contentScale);
/// The width and height, in logical pixels, of the cells drawText covers at `contentScale`
/// (taken as 1 unless above 0, as beginFrame takes it) and `size` (clamped as drawText
/// clamps it); see measureText in graphics.h.
Vec2f textExtent(std::string_view text, int size, float contentScale);

/// The canvas the free drawing functions draw on: the running application's, from the moment
/// its window opens, or one a test sets, which takes the drawing calls in its place until the
/// next call; null while neither is. The caller keeps the canvas alive while it is current.
void setCurrentCanvas(Canvas* canvas);
Canvas* currentCanvas();

}  // namespace platform
