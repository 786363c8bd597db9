// The canvas's steady frame on the heap: in a binary of its own, since counting allocations
// takes over the process's allocator.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "null_backend.h"
#include "sample_line.h"
#include "ballpit/platform/camera.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/image.h"

namespace {

using platform::Canvas;
using platform::Color;
using testsupport::AllocationCount;
using testsupport::allocationsSoFar;

// Else a steady frame would show no allocations whether it made any or not.
TEST(CanvasAllocations, TheCounterSeesTheHeap) {
  const AllocationCount before = allocationsSoFar();
  const std::string copy(platformtest::SAMPLE_LINE);  // longer than a string holds inline
  const AllocationCount after = allocationsSoFar();
  EXPECT_EQ(copy, platformtest::SAMPLE_LINE);
  EXPECT_GE(after.calls - before.calls, 1u);
  EXPECT_GE(after.bytes - before.bytes, copy.size());
}

TEST(CanvasAllocations, SteadyFrameAllocatesNothing) {
  // A backend that keeps nothing, so only the canvas can allocate.
  testsupport::NullBackend backend;
  Canvas steady(backend);
  const platform::Camera2D camera{{0, 0}, {512, 384}, 1.5f, 20};
  platform::setCurrentCanvas(&steady);
  auto frame = [&] {
    steady.beginFrame({1024, 768, 1024, 768});
    for (int i = 0; i < 2000; ++i) {
      platform::pushMatrix();
      platform::translate(static_cast<float>(i), 100);
      platform::rotate(30);
      platform::setColor(0, 255, i % 256);
      platform::circle(0, 0, 20);
      platform::pushStyle();
      platform::enableAlphaBlending();
      platform::setColor(Color(255), 100);
      platform::circle(0, 0, 20);  // folded into the disc
      if (i % 4 == 0) platform::circle(0, 0, 10);  // kept, translucent
      platform::popStyle();
      const platform::Vec2f corners[] = {{0, 0}, {30, 5}, {20, 25}, {-5, 15}};
      platform::polygon(corners);
      platform::rect(40, 0, 10, 10);
      platform::polyline(corners, true);
      platform::popMatrix();
    }
    platform::setColor(255);
    platform::drawBitmapString(platformtest::SAMPLE_LINE, 20, 748);
    camera.begin();
    for (int size = 1; size <= 4; ++size) {
      const platform::Vec2f extent = platform::measureText(platformtest::SAMPLE_LINE, size);
      platform::scale(1, -1);
      platform::drawText(platformtest::SAMPLE_LINE, -extent.x / 2, 0, size);
    }
    camera.end();
    steady.endFrame();
  };
  frame();  // the first frame may grow the batch
  const AllocationCount before = allocationsSoFar();
  frame();
  const AllocationCount after = allocationsSoFar();
  platform::setCurrentCanvas(nullptr);
  EXPECT_EQ(after.calls - before.calls, 0u);
  EXPECT_GT(steady.lastFrameStats().vertices, 2500 * Canvas::CIRCLE_VERTICES)
      << "the frame did draw";
  EXPECT_EQ(steady.lastFrameStats().blendedDrawCalls, 1u);
}

TEST(CanvasAllocations, SteadyFrameOfWideLinesAndOutlinesAllocatesNothing) {
  testsupport::NullBackend backend;
  Canvas steady(backend);
  platform::setCurrentCanvas(&steady);
  auto frame = [&] {
    steady.beginFrame({1024, 768, 1024, 768});
    for (int i = 0; i < 2000; ++i) {
      const auto x = static_cast<float>(i % 1000);
      const platform::Vec2f corners[] = {{x, 0}, {x + 30, 5}, {x + 20, 25}, {x - 5, 15}};
      platform::setLineWidth(static_cast<float>(1 + i % 7));
      platform::polyline(corners, i % 2 == 0);
      platform::circleOutline(x, 100, 20);
      platform::rectOutline(x, 200, 30, 20);
    }
    steady.endFrame();
  };
  frame();
  const AllocationCount before = allocationsSoFar();
  frame();
  const AllocationCount after = allocationsSoFar();
  platform::setCurrentCanvas(nullptr);
  EXPECT_EQ(after.calls - before.calls, 0u);
  EXPECT_GT(steady.lastFrameStats().vertices, 2000 * 240u) << "the frame did draw";
}

TEST(CanvasAllocations, SteadyFrameOfImagesAllocatesNothing) {
  testsupport::NullBackend backend;
  Canvas steady(backend);
  const std::vector<std::uint8_t> pixels(4 * 3 * 2, 200);
  const platform::Image a = platform::Image::fromPixels(3, 2, pixels);
  const platform::Image b = platform::Image::fromPixels(2, 3, pixels);
  platform::setCurrentCanvas(&steady);
  auto frame = [&] {
    steady.beginFrame({1024, 768, 1024, 768});
    for (int i = 0; i < 2000; ++i) {
      const auto x = static_cast<float>(i % 1000);
      platform::drawImage(i % 100 < 50 ? a : b, x, 0, 18, 18);
      platform::rect(x, 0, 9, 9);  // joins the run of its image
    }
    steady.endFrame();
  };
  frame();  // the first frame makes the textures and grows the batches
  const AllocationCount before = allocationsSoFar();
  frame();
  const AllocationCount after = allocationsSoFar();
  platform::setCurrentCanvas(nullptr);
  EXPECT_EQ(after.calls - before.calls, 0u);
  // 40 runs, each with the rectangle after its last image in a draw call of its own.
  EXPECT_EQ(steady.lastFrameStats().drawCalls, 80u);
}

}  // namespace
