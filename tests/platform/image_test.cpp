// Images on the recording backend: what a PNG decodes to and what a broken one says, the
// textured draw calls that drawImage makes (one a run of one image, in paint order, tinted
// and blended as asked), the texture made once per canvas and freed with the image or the
// canvas, and the frame gate holding back a still picture of images.
#include "ballpit/platform/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"
#include "log_capture.h"
#include "platform/drawing_context.h"
#include "png_bytes.h"

namespace {

using platform::Blend;
using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::RecordingBackend;
using platform::TexturedVertex;
using testsupport::errorLine;
using testsupport::LogCapture;
using testsupport::QUADRANT_PIXELS;

// Decodes anew at each call, so two calls give two separate images with equal pixels. Tests below
// rely on this to tell an image's identity from its contents.
Image quadrants() {
  return Image::fromPngBytes(testsupport::pngBytes(2, 2, QUADRANT_PIXELS), "quadrants");
}

TEST(ImageLoading, APngDecodesToItsPixelsRowsFromTheTop) {
  const LogCapture log;
  const Image image = quadrants();
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.height(), 2);
  EXPECT_FALSE(image.empty());
  EXPECT_TRUE(image.opaque());
  EXPECT_TRUE(std::ranges::equal(image.pixels(), QUADRANT_PIXELS));
  EXPECT_TRUE(log.lines.empty());

  std::array<std::uint8_t, 16> seeThrough = QUADRANT_PIXELS;
  // Four bytes a pixel, so byte 15 is the alpha of the fourth pixel (3 * 4 + 3). One pixel below
  // 255 is enough to make the whole image not opaque.
  seeThrough[15] = 128;
  EXPECT_FALSE(Image::fromPngBytes(testsupport::pngBytes(2, 2, seeThrough), "x").opaque());
}

TEST(ImageLoading, AFileIsReadWhole) {
  // The process id in the name keeps test processes that run at the same time from writing each
  // other's file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("ballpit-image-test-" + std::to_string(getpid()) + ".png");
  // Larger than one read and one stored block, so that neither boundary can cut it short.
  std::vector<std::uint8_t> pixels(4 * 300 * 200);
  // The values repeat every 256 bytes, but a row is 1200 bytes long, which is no multiple of 256,
  // so neighbouring rows differ and a swapped or repeated row would show.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(testsupport::writeFile(path, testsupport::pngBytes(300, 200, pixels)));
  const LogCapture log;
  const Image image = Image::load(path.string());
  // Removed before the checks, so they also show that the image holds its pixels itself and needs
  // the file no longer.
  std::filesystem::remove(path);
  EXPECT_EQ(image.width(), 300);
  EXPECT_EQ(image.height(), 200);
  EXPECT_TRUE(std::ranges::equal(image.pixels(), pixels));
  EXPECT_TRUE(log.lines.empty());
}

struct Broken {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // Compared as the start of the reason, so the truncated case can leave open what the decoder
  // says inside the brackets.
  std::string reason;
};

// A failed load reports through the log and its return value: exactly one line at error level,
// with the path and the reason, and an image that is empty and 0 x 0.
TEST(ImageLoading, AMissingOrBrokenFileSaysWhyAtErrorAndGivesAnEmptyImage) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string missing = (folder / "ballpit-no-such-image.png").string();
  {
    const LogCapture log;
    const Image image = Image::load(missing);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(log.lines, std::vector{errorLine("Image :: load : - " + missing +
                                               ": cannot open it (No such file or directory) -")});
  }
  const Broken cases[] = {
      {"empty", {}, "it is empty"},
      {"text",
       {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
       "it is not a PNG image that can be decoded (unknown image type)"},
      {"truncated", testsupport::truncatedPng(), "it is not a PNG image that can be decoded ("},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / ("ballpit-broken-" + std::string(c.name) + ".png")).string();
    ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
    // A new capture for each case, so that the single line counted below belongs to this file.
    const LogCapture log;
    const Image image = Image::load(path);
    std::filesystem::remove(path);
    EXPECT_TRUE(image.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
    EXPECT_TRUE(log.lines[0].line.starts_with("ballpit: ERROR: Image :: load : - " + path + ": " +
                                              c.reason))
        << log.lines[0].line;
    // A decoder's reason stands in brackets at the end of the line. The empty file is turned down
    // with a reason of its own and has none.
    EXPECT_TRUE(log.lines[0].line.ends_with(") -\n") || c.reason == "it is empty")
        << log.lines[0].line;
  }
}

// The byte count must be width * height * 4, so 2 x 1 needs 8 bytes and 7 are refused. For 0 x 0
// the count of 0 bytes would fit, but sizes must be above 0 as well. Each refusal logs one line.
TEST(ImageLoading, PixelsOfTheWrongSizeAreRefused) {
  const LogCapture log;
  const std::vector<std::uint8_t> seven(7);
  EXPECT_TRUE(Image::fromPixels(2, 1, seven).empty());
  EXPECT_TRUE(Image::fromPixels(0, 0, {}).empty());
  EXPECT_EQ(log.lines.front(),
            errorLine("Image :: fromPixels : - 2 x 1 pixels: needs sizes above 0 and 4 bytes a "
                      "pixel, not 7 bytes -"));
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_FALSE(Image::fromPixels(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4}).empty());
}

// The addresses are compared and not the bytes, since a deep copy would have equal bytes too.
TEST(ImageLoading, CopiesShareThePixels) {
  const Image image = quadrants();
  const Image copy = image;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy.pixels().data(), image.pixels().data());
  Image moved = Image(copy);
  EXPECT_EQ(moved.pixels().data(), image.pixels().data());
}

// Draws through a canvas straight onto the recording backend, with no frame gate between them, so
// a repeated picture is recorded again and each frame can be examined.
class ImageDrawing : public testing::Test {
 protected:
  void SetUp() override { platform::setCurrentCanvas(canvas.get()); }
  void TearDown() override { platform::setCurrentCanvas(nullptr); }

  // One frame of `draw`; the frame the backend got.
  const RecordingBackend::Frame& frame(const std::function<void()>& draw) {
    canvas->beginFrame({1024, 768, 1024, 768});
    draw();
    canvas->endFrame();
    return rec.frames().back();
  }

  RecordingBackend rec;
  // Held by pointer so that a test can end the canvas before its images and make another on the
  // same backend. It is declared after the backend, which it uses while it is being destroyed.
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(rec);
};

TEST_F(ImageDrawing, AnImageIsTwoTrianglesOfItsCornersInTheCurrentColour) {
  const Image image = quadrants();
  // Set before the frame begins: the current colour carries over into it and becomes the tint of
  // each vertex.
  platform::setColor(255, 128, 0);
  const auto& drawn = frame([&] { platform::drawImage(image, 100, 50, 200, 100); });
  EXPECT_TRUE(drawn.drawCalls.empty());
  ASSERT_EQ(drawn.texturedCalls.size(), 1u);
  const auto& call = drawn.texturedCalls[0];
  EXPECT_EQ(call.index, 0u);
  EXPECT_EQ(call.blend, Blend::Opaque);
  ASSERT_EQ(rec.createdTextures().size(), 1u);
  EXPECT_EQ(call.texture, rec.createdTextures()[0].id);
  // The texture has two rows below the image's two.
  const TexturedVertex corners[4] = {{100, 50, 0, 0, Color(255, 128, 0)},
                                     {300, 50, 1, 0, Color(255, 128, 0)},
                                     {300, 150, 1, 0.5f, Color(255, 128, 0)},
                                     {100, 150, 0, 0.5f, Color(255, 128, 0)}};
  ASSERT_EQ(call.vertices.size(), 6u);
  // Two triangles that share the diagonal from the top-left to the bottom-right corner, which is
  // why corners 0 and 2 appear twice.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TexturedVertex& want = corners[order[i]];
    const TexturedVertex& got = call.vertices[i];
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    // Texture coordinates are compared exactly, as 0, 0.5 and 1 have exact floating-point values.
    EXPECT_EQ(got.u, want.u);
    EXPECT_EQ(got.v, want.v);
    EXPECT_EQ(got.color, want.color);
  }
  EXPECT_EQ(canvas->lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(canvas->lastFrameStats().vertices, 6u);

  // At its own size, and turned by the matrix: (0, 0) stays, (2, 0) goes to (0, 2).
  const auto& turned = frame([&] {
    platform::translate(10, 20);
    platform::rotate(90);
    platform::drawImage(image, 0, 0);
  });
  const auto& v = turned.texturedCalls.at(0).vertices;
  EXPECT_NEAR(v[0].x, 10, 1e-5);
  EXPECT_NEAR(v[0].y, 20, 1e-5);
  EXPECT_NEAR(v[1].x, 10, 1e-5);
  EXPECT_NEAR(v[1].y, 22, 1e-5);
  EXPECT_NEAR(v[2].x, 8, 1e-5);
  EXPECT_NEAR(v[2].y, 22, 1e-5);
}

// Disc, rectangle and text share one coloured call. The empty image among them does not even break
// that run, which would have made two calls.
TEST_F(ImageDrawing, FramesWithoutImagesKeepOneColouredDrawCallAndMakeNoTexture) {
  const auto& drawn = frame([] {
    platform::circle(100, 100, 20);
    platform::rect(10, 10, 5, 5);
    platform::drawImage(Image(), 0, 0, 10, 10);  // empty: nothing at all
    platform::drawBitmapString("text", 10, 700);
  });
  EXPECT_EQ(drawn.drawCalls.size(), 1u);
  EXPECT_TRUE(drawn.texturedCalls.empty());
  EXPECT_TRUE(rec.createdTextures().empty());
  EXPECT_EQ(canvas->lastFrameStats().drawCalls, 1u);
}

TEST_F(ImageDrawing, OneDrawCallARunOfOneImageInPaintOrder) {
  const Image a = quadrants();
  const Image b = quadrants();
  // 500 draws of 6 vertices each end up in one call, as nothing comes between them that needs
  // another texture.
  const auto& many = frame([&] {
    for (int i = 0; i < 500; ++i) platform::drawImage(a, static_cast<float>(i), 0, 18, 18);
  });
  ASSERT_EQ(many.drawCallCount(), 1u);
  EXPECT_EQ(many.texturedCalls[0].vertices.size(), 6u * 500);

  // The calls come out as rectangle (0), both draws of a (1), b (2), disc (3) and a again (4). The
  // two lists hold coloured and textured calls separately, and index gives a textured call its
  // place among all of them.
  const auto& mixed = frame([&] {
    platform::rect(0, 0, 10, 10);
    platform::drawImage(a, 0, 0, 10, 10);
    platform::drawImage(a, 5, 0, 10, 10);
    platform::drawImage(b, 0, 0, 10, 10);
    // This disc lies between two different images, so it cannot join a run and gets a coloured
    // call of its own.
    platform::circle(5, 5, 5);
    platform::drawImage(a, 0, 0, 10, 10);
  });
  ASSERT_EQ(mixed.drawCallCount(), 5u);
  ASSERT_EQ(mixed.drawCalls.size(), 2u);
  EXPECT_EQ(mixed.drawCalls[0].size(), 6u);
  EXPECT_EQ(mixed.drawCalls[1].size(), platform::Canvas::CIRCLE_VERTICES);
  ASSERT_EQ(mixed.texturedCalls.size(), 3u);
  const std::size_t places[] = {1, 2, 4};
  const std::size_t counts[] = {12, 6, 6};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mixed.texturedCalls[i].index, places[i]) << i;
    EXPECT_EQ(mixed.texturedCalls[i].vertices.size(), counts[i]) << i;
  }
  // Textures belong to images and not to contents: a comes back to the texture it had, while b has
  // equal pixels but one of its own. Over both frames that makes two textures.
  EXPECT_EQ(mixed.texturedCalls[0].texture, mixed.texturedCalls[2].texture);
  EXPECT_NE(mixed.texturedCalls[0].texture, mixed.texturedCalls[1].texture);
  EXPECT_EQ(rec.createdTextures().size(), 2u);
}

// Shapes wait to see what follows them. If the same image is drawn next they become part of its
// textured run, which saves two calls for each interruption. If it is not, they go out as a
// coloured call.
TEST_F(ImageDrawing, ShapesBetweenTwoDrawsOfOneImageJoinItsRunWithAWhiteTexel) {
  const Image a = quadrants();
  const auto& drawn = frame([&] {
    for (int i = 0; i < 3; ++i) {
      platform::setColor(255);
      platform::drawImage(a, static_cast<float>(20 * i), 0, 18, 18);
      // Blending and the translucent colour are confined to the rectangle, so the images
      // themselves are drawn opaque and white.
      platform::pushStyle();
      platform::enableAlphaBlending();
      platform::setColor(Color(255), 100);
      platform::rect(static_cast<float>(20 * i), 0, 18, 18);
      platform::popStyle();
    }
    platform::circle(5, 5, 5);  // after the last image: a coloured call after the run
  });
  ASSERT_EQ(drawn.texturedCalls.size(), 1u);
  ASSERT_EQ(drawn.drawCalls.size(), 1u);
  EXPECT_EQ(drawn.texturedCalls[0].index, 0u);
  // One call has one blend mode, so the translucent rectangles that joined make the whole run
  // blend, opaque images included.
  EXPECT_EQ(drawn.texturedCalls[0].blend, Blend::SourceAlpha);
  // The third rectangle has no further draw of the image after it, so it stays out of the run and
  // shares the coloured call with the disc.
  EXPECT_EQ(drawn.drawCalls[0].size(), 6u + platform::Canvas::CIRCLE_VERTICES);
  const auto& run = drawn.texturedCalls[0].vertices;
  // Three images and the two rectangles between them: 18 + 12 = 30 vertices. The first rectangle
  // is at 6 to 11.
  ASSERT_EQ(run.size(), 6u * 3 + 6u * 2);
  // Image, rectangle, image, rectangle, image; each rectangle on the white texel's centre,
  // in the third row of the four: below the image and its repeated last row.
  for (std::size_t i = 6; i < 12; ++i) {
    EXPECT_EQ(run[i].color, Color(255, 100));
    // The texture is 2 x 4 texels, so u = 0.5 / 2 and v = 3.5 / 4 give the centre of the first
    // texel in row 3, counted from 0. White times the vertex colour leaves the shape's own colour.
    EXPECT_EQ(run[i].u, 0.25f);
    EXPECT_EQ(run[i].v, 0.875f);
  }
  const auto& texture = rec.createdTextures().at(0);
  const auto texel = [&](int x, int y) {
    // Rows are stored from the top with 4 bytes a texel, so texel (1, 3) starts at 4 * (3 * 2 + 1)
    // = 28, the last of the 32 bytes' texels.
    const std::size_t at = 4 * static_cast<std::size_t>(y * texture.width + x);
    return Color(texture.rgba[at], texture.rgba[at + 1], texture.rgba[at + 2],
                 texture.rgba[at + 3]);
  };
  EXPECT_EQ(texel(0, 3), Color(255));
  EXPECT_EQ(texel(1, 3), Color(255));
  // Row 2 repeats the image's last row and keeps it apart from the white one. A sampler that mixes
  // neighbouring rows at the lower edge then finds the same colours and no white.
  EXPECT_EQ(texel(0, 2), texel(0, 1));
  EXPECT_EQ(texel(1, 2), texel(1, 1));
}

// Blending follows from the image's own alpha or from a translucent colour with blending switched
// on. With blending off, the colour's alpha of 100 is replaced by 255 in the vertices, so the
// image is drawn fully opaque.
TEST_F(ImageDrawing, OnlyTransparencyBlends) {
  std::array<std::uint8_t, 16> seeThrough = QUADRANT_PIXELS;
  // Byte 3 is the alpha of the first pixel, so a single clear pixel makes the whole image blend.
  seeThrough[3] = 0;
  const Image clear = Image::fromPixels(2, 2, seeThrough);
  const Image solid = quadrants();
  struct Case {
    const char* name;
    const Image& image;
    Color color;
    bool alphaBlending;
    Blend blend;
    int alpha;  // of the vertices
  };
  const Case cases[] = {
      {"opaque", solid, Color(255), false, Blend::Opaque, 255},
      {"see-through pixels", clear, Color(255), false, Blend::SourceAlpha, 255},
      {"translucent colour, blending off", solid, Color(255, 100), false, Blend::Opaque, 255},
      {"translucent colour, blending on", solid, Color(255, 100), true, Blend::SourceAlpha, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& drawn = frame([&] {
      // Each case restores the style it found, so that blending or a colour does not leak into the
      // next one.
      platform::pushStyle();
      if (c.alphaBlending) platform::enableAlphaBlending();
      platform::setColor(c.color);
      platform::drawImage(c.image, 0, 0, 10, 10);
      platform::popStyle();
    });
    ASSERT_EQ(drawn.texturedCalls.size(), 1u);
    EXPECT_EQ(drawn.texturedCalls[0].blend, c.blend);
    EXPECT_EQ(drawn.texturedCalls[0].vertices[0].color.a, c.alpha);
  }
}

// Six draws through two handles over three frames make one texture, because copies count as the
// same image.
TEST_F(ImageDrawing, EachImageIsUploadedOnceAndFreedWithItsLastCopy) {
  // Optionals let the test end each handle at a chosen point instead of at the end of the scope.
  std::optional<Image> image = quadrants();
  std::optional<Image> copy = *image;
  for (int i = 0; i < 3; ++i) {
    frame([&] {
      platform::drawImage(*image, 0, 0, 10, 10);
      platform::drawImage(*copy, 20, 0, 10, 10);
    });
  }
  ASSERT_EQ(rec.createdTextures().size(), 1u);
  const auto& texture = rec.createdTextures()[0];
  EXPECT_EQ(texture.width, 2);
  EXPECT_EQ(texture.height, 4);
  // 2 x 4 texels of 4 bytes. The first 16 bytes are the image's pixels unchanged, and the two
  // added rows come after them.
  ASSERT_EQ(texture.rgba.size(), 32u);
  EXPECT_TRUE(std::equal(QUADRANT_PIXELS.begin(), QUADRANT_PIXELS.end(), texture.rgba.begin()));
  image.reset();
  EXPECT_TRUE(rec.destroyedTextures().empty()) << "a copy still lives";
  // The last handle goes while no frame is being drawn, so the texture is freed at once and not at
  // a later frame's end.
  copy.reset();
  EXPECT_EQ(rec.destroyedTextures(), std::vector{texture.id});
  EXPECT_EQ(rec.liveTextures(), 0u);
}

TEST_F(ImageDrawing, AnImageGoneWithinTheFrameKeepsItsTextureUntilTheFrameHasEnded) {
  const Image other = quadrants();
  canvas->beginFrame({1024, 768, 1024, 768});
  // The temporary image dies at the end of this statement, while its triangles are still waiting
  // in the canvas. Its pixels have to last until the texture is made from them.
  platform::drawImage(quadrants(), 0, 0, 10, 10);
  platform::drawImage(other, 0, 0, 10, 10);  // the first run goes to the backend
  // One texture so far: the change of image sent the first run off, while the second run is still
  // open and gets its texture when the frame ends.
  EXPECT_EQ(rec.createdTextures().size(), 1u);
  EXPECT_TRUE(rec.destroyedTextures().empty());
  canvas->endFrame();
  EXPECT_EQ(rec.frames().back().texturedCalls.size(), 2u);
  // Just the temporary's texture goes. The other image is still alive and keeps its own for later
  // frames.
  EXPECT_EQ(rec.destroyedTextures(), std::vector{rec.createdTextures()[0].id});
}

TEST_F(ImageDrawing, TheCanvasGoingFirstFreesTheTexturesAndTheImagesCallNothingAfter) {
  const Image image = quadrants();
  frame([&] { platform::drawImage(image, 0, 0, 10, 10); });
  // The canvas is taken out of use before it is destroyed, so that no drawing function can reach
  // it afterwards.
  platform::setCurrentCanvas(nullptr);
  canvas.reset();
  // The canvas frees the textures it made even though the image is still alive. From then on the
  // image must not ask for the same texture to be freed again.
  ASSERT_EQ(rec.destroyedTextures().size(), 1u);
  { const Image copy = image; }
  EXPECT_EQ(rec.destroyedTextures().size(), 1u);

  // A later canvas uploads it anew.
  canvas = std::make_unique<Canvas>(rec);
  platform::setCurrentCanvas(canvas.get());
  frame([&] { platform::drawImage(image, 0, 0, 10, 10); });
  EXPECT_EQ(rec.createdTextures().size(), 2u);
  // The new canvas hands out the same id again, so an id tells textures apart within one canvas
  // and not across two.
  EXPECT_EQ(rec.createdTextures()[1].id, rec.createdTextures()[0].id);
}

// The refusal is remembered for the image, so three frames log one line and not three. What else
// the frame draws is unaffected.
TEST_F(ImageDrawing, ATextureTheRendererRefusesIsSaidOnceAndDrawsNothing) {
  rec.refuseTextures(true);
  const Image image = quadrants();
  const LogCapture log;
  for (int i = 0; i < 3; ++i) {
    const auto& drawn = frame([&] {
      platform::drawImage(image, 0, 0, 10, 10);
      platform::rect(0, 0, 5, 5);
    });
    EXPECT_TRUE(drawn.texturedCalls.empty());
    EXPECT_EQ(drawn.drawCalls.size(), 1u);
  }
  // The size in the message is the image's own 2 x 2, not the 2 x 4 of the texture with its added
  // rows.
  EXPECT_EQ(log.lines, std::vector{errorLine(
                           "Image :: draw : - quadrants: the renderer cannot take it as a texture "
                           "of 2 x 2 pixels, so it draws nothing -")});
  // Shapes between its draws are not lost with it.
  const auto& drawn = frame([&] {
    platform::drawImage(image, 0, 0, 10, 10);
    platform::rect(0, 0, 5, 5);
    platform::drawImage(image, 0, 0, 10, 10);
  });
  EXPECT_EQ(drawn.drawCalls.size(), 1u);
  EXPECT_TRUE(drawn.texturedCalls.empty());
}

// A draw outside a frame is dropped and not saved up: the next frame is empty, and no texture was
// made for it.
TEST_F(ImageDrawing, OutsideAFrameNothingReachesTheBackend) {
  platform::drawImage(quadrants(), 0, 0, 10, 10);
  canvas->beginFrame({1024, 768, 1024, 768});
  canvas->endFrame();
  EXPECT_TRUE(rec.frames().back().texturedCalls.empty());
  EXPECT_TRUE(rec.createdTextures().empty());
}

// The gate before the recording backend, as a window has it.
class ImageGate : public testing::Test {
 protected:
  // Making the context current is enough for the free drawing functions to reach its frame, so no
  // canvas is set here.
  void SetUp() override { platform::setCurrentDrawingContext(&drawing); }
  void TearDown() override { platform::setCurrentDrawingContext(nullptr); }

  // One frame: the image tinted by `tint` over a disc, then a line of text. True when it was
  // let through.
  bool show(const Image& image, Color tint, const char* text = "still") {
    drawing.beginFrame();
    platform::setColor(0, 200, 100);
    platform::circle(100, 100, 50);
    platform::setColor(tint);
    platform::drawImage(image, 60, 60, 80, 80);
    platform::setColor(255);
    platform::drawBitmapString(text, 10, 700);
    drawing.endFrame();
    return drawing.lastFramePassed();
  }

  RecordingBackend rendered;
  // Declared after the backend it draws to, so that it is destroyed first and can still free its
  // textures there.
  platform::DrawingContext drawing{rendered, {1024, 768}};
};

// The gate compares each frame with the one before it. Vertex colours and textures count as part
// of the picture, and a frame that differs anywhere is passed on whole.
TEST_F(ImageGate, AStillPictureOfImagesIsHeldBackAndATintAloneLetsItThrough) {
  const Image image = quadrants();
  ASSERT_TRUE(show(image, Color(255)));
  ASSERT_EQ(rendered.frames().size(), 1u);
  EXPECT_EQ(rendered.frames().back().drawCallCount(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(show(image, Color(255)));
  EXPECT_EQ(rendered.frames().size(), 1u) << "a held-back frame must not even begin";

  // A step of 1 in one colour channel is enough, with the place, size and texture unchanged.
  EXPECT_TRUE(show(image, Color(255, 254, 255)));
  EXPECT_EQ(rendered.frames().size(), 2u);
  EXPECT_EQ(rendered.frames().back().texturedCalls.at(0).vertices[0].color, Color(255, 254, 255));
  EXPECT_FALSE(show(image, Color(255, 254, 255)));

  // The same place and tint but other pixels.
  EXPECT_TRUE(show(quadrants(), Color(255, 254, 255)));
  EXPECT_EQ(rendered.frames().size(), 3u);
  // The new image has a texture of its own, and that alone makes the frame differ, as place, tint
  // and text are those of the frame before.
  EXPECT_EQ(rendered.createdTextures().size(), 2u);
  EXPECT_EQ(rendered.frames().back().drawCallCount(), 3u) << "the whole frame, in order";
  EXPECT_EQ(rendered.frames().back().texturedCalls.at(0).index, 1u);

  // A change after the image: the gate hands over the batches it held back, the image's too.
  const RecordingBackend::TexturedCall shown = rendered.frames().back().texturedCalls.at(0);
  const Image kept = quadrants();
  ASSERT_TRUE(show(kept, Color(255)));
  const RecordingBackend::TexturedCall before = rendered.frames().back().texturedCalls.at(0);
  // Disc and image match the frame before, so the difference appears with the third batch, when
  // the first two have already been held back.
  EXPECT_TRUE(show(kept, Color(255), "moved"));
  const auto& after = rendered.frames().back();
  ASSERT_EQ(after.drawCallCount(), 3u);
  // The batch that was held back still names the texture made for the earlier frame, so the image
  // is not uploaded a second time.
  EXPECT_EQ(after.texturedCalls[0].texture, before.texture);
  EXPECT_EQ(after.texturedCalls[0].index, 1u);
  EXPECT_EQ(after.texturedCalls[0].vertices.size(), before.vertices.size());
  // The earlier image was a temporary and is gone by now, yet its id was not given to the image
  // that came after it.
  EXPECT_NE(shown.texture, before.texture);
}

}  // namespace
