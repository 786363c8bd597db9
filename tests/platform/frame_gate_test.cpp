// The frame gate: a frame reaches the renderer whole when it changes the picture or is forced
// through, and not at all when it repeats the frame shown.
#include "platform/frame_gate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ballpit/testing/recording_backend.h"
#include "param_names.h"

namespace platform {
namespace {

const FrameSetup SETUP{1024, 768, 1024, 768, Color(0, 0, 0)};

// A frame as the canvas hands it over: its setup and its batches.
struct Frame {
  FrameSetup setup = SETUP;
  std::vector<std::vector<Vertex>> batches{{{1, 2, Color(0, 200, 100)},
                                            {3, 4, Color(0, 200, 100)},
                                            {5, 6, Color(0, 200, 100)}}};
  Blend blend = Blend::Opaque;
};

class GateTest : public testing::Test {
 protected:
  // Hands `frame` to the gate; true when it was let through.
  bool show(const Frame& frame) {
    gate.beginFrame(frame.setup);
    for (const auto& batch : frame.batches) gate.drawTriangles(batch, frame.blend);
    gate.endFrame();
    return gate.lastFramePassed();
  }
  // The last frame the renderer got, checked to be exactly `frame`.
  void expectRendered(const Frame& frame) {
    ASSERT_FALSE(rendered.frames().empty());
    const RecordingBackend::Frame& last = rendered.frames().back();
    EXPECT_TRUE(last.ended);
    EXPECT_TRUE(last.setup == frame.setup);
    ASSERT_EQ(last.drawCalls.size(), frame.batches.size());
    for (std::size_t i = 0; i < frame.batches.size(); ++i) {
      ASSERT_EQ(last.drawCalls[i].size(), frame.batches[i].size()) << "batch " << i;
      for (std::size_t v = 0; v < frame.batches[i].size(); ++v) {
        EXPECT_EQ(last.drawCalls[i][v].x, frame.batches[i][v].x);
        EXPECT_TRUE(last.drawCalls[i][v].color == frame.batches[i][v].color);
      }
      EXPECT_EQ(last.blends[i], frame.blend);
    }
  }

  RecordingBackend rendered;
  FrameGate gate{rendered};
};

TEST_F(GateTest, TheFirstFramePassesAndItsRepeatsAreHeldBackWhole) {
  const Frame frame;
  EXPECT_TRUE(show(frame));
  expectRendered(frame);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(show(frame));
  EXPECT_EQ(rendered.frames().size(), 1u) << "a held-back frame must not even begin";
}

struct Change {
  const char* name;
  void (*apply)(Frame&);
};

std::ostream& operator<<(std::ostream& out, const Change& change) { return out << change.name; }

class GateChanges : public GateTest, public testing::WithParamInterface<Change> {};

TEST_P(GateChanges, PassWholeAndBecomeTheFrameToCompareWith) {
  const Frame before;
  ASSERT_TRUE(show(before));
  Frame after;
  GetParam().apply(after);
  EXPECT_TRUE(show(after));
  expectRendered(after);
  EXPECT_FALSE(show(after));
  EXPECT_TRUE(show(before));
}

const Change CHANGES[] = {
    {"ClearColour", [](Frame& f) { f.setup.clearColor = Color(0, 0, 1); }},
    {"Viewport", [](Frame& f) { f.setup.viewportWidth = 800; }},
    {"Projection", [](Frame& f) { f.setup.projectionHeight = 600; }},
    {"ContentScale", [](Frame& f) { f.setup.contentScale = 2; }},
    {"OneCoordinate", [](Frame& f) { f.batches[0][2].y += 0.001f; }},
    {"OneColour", [](Frame& f) { f.batches[0][1].color = Color(0, 200, 101); }},
    {"Blend", [](Frame& f) { f.blend = Blend::SourceAlpha; }},
    {"MoreVertices", [](Frame& f) { f.batches[0].insert(f.batches[0].end(), 3, Vertex{}); }},
    {"SecondBatch", [](Frame& f) { f.batches.push_back(f.batches[0]); }},
    {"NothingDrawn", [](Frame& f) { f.batches.clear(); }},
};
INSTANTIATE_TEST_SUITE_P(Frames, GateChanges, testing::ValuesIn(CHANGES), testsupport::ByName());

TEST_F(GateTest, AChangeInALaterBatchSendsTheWholeFrame) {
  Frame frame;
  frame.batches.push_back({{7, 8, Color(1, 2, 3)}, {9, 10, Color(1, 2, 3)}, {0, 0, Color()}});
  ASSERT_TRUE(show(frame));
  frame.batches[1][0].x = 70;
  EXPECT_TRUE(show(frame));
  expectRendered(frame);
}

TEST_F(GateTest, InvalidatingPassesTheNextFrameOrTheOneBeingHeld) {
  const Frame frame;
  ASSERT_TRUE(show(frame));
  gate.invalidate();
  EXPECT_TRUE(show(frame));
  expectRendered(frame);
  EXPECT_FALSE(show(frame));

  // Mid-frame the held part goes out at once, so drawing past the canvas lands after it.
  gate.beginFrame(frame.setup);
  gate.drawTriangles(frame.batches[0], frame.blend);
  const std::size_t before = rendered.frames().size();
  gate.invalidate();
  EXPECT_EQ(rendered.frames().size(), before + 1);
  EXPECT_EQ(rendered.frames().back().drawCalls.size(), 1u);
  gate.endFrame();
  EXPECT_TRUE(gate.lastFramePassed());
  expectRendered(frame);
}

TEST_F(GateTest, TurnedOffEveryFrameGoesStraightThroughAndBackOnTheNextOnePasses) {
  const Frame frame;
  gate.setEnabled(false);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(show(frame));
  // Begun at once, before anything is drawn.
  gate.beginFrame(frame.setup);
  EXPECT_EQ(rendered.frames().size(), 4u);
  gate.endFrame();
  gate.setEnabled(true);
  EXPECT_TRUE(show(frame));
  EXPECT_FALSE(show(frame));
}

}  // namespace
}  // namespace platform
