// The input rules without a window: raw events in, the exact BaseApp calls out.
#include "platform/input_dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "callback_lines.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"

namespace platform {
namespace {

using Calls = std::vector<std::string>;

// Keeps every callback's line.
class RecordingApp : public testsupport::CallbackLines {
 public:
  // Lines stay in the order the callbacks fired, so comparing the whole vector checks order and
  // also that no extra callback came.
  Calls calls;

 protected:
  void line(const std::string& text) override { calls.push_back(text); }
};

class InputDispatchTest : public testing::Test {
 protected:
  // As the run loop does after the first frame's poll: from here on mouse events count.
  void openMouseGate() { input.pollFinished(); }

  // Declared before `input`, which is constructed with it and calls back into it; members are
  // built in declaration order, so the two must not be swapped.
  RecordingApp app;
  InputDispatch input{app};
};

// The gate holds back only the mouse callbacks. Pointer position and held buttons are tracked
// regardless, and keys pass straight through.
TEST_F(InputDispatchTest, MouseEventsBeforeTheFirstPollAreDroppedButKeepThePointerAndButtons) {
  // Placing the pointer makes no callback, before the gate or after it. The fraction is dropped,
  // so 5.9 and 6.2 become 5 and 6.
  input.cursorPlaced(5.9, 6.2);
  EXPECT_EQ(app.mouseX, 5);
  EXPECT_EQ(app.mouseY, 6);
  input.cursorMoved(100, 100);
  input.mouseButton(0, true);
  input.key(38, KeyAction::Press, 'a');
  input.key(38, KeyAction::Release, 'a');
  EXPECT_EQ(app.calls, (Calls{"keyPressed 97", "keyReleased 97"}));
  EXPECT_EQ(app.mouseX, 100);

  // The button pressed before the gate opened is still held, so this is a drag.
  openMouseGate();
  // Reported as a drag with button 0 at 120, 90, the whole pixel that 120.75 and 90.5 lie in.
  input.cursorMoved(120.75, 90.5);
  // One release gives two callbacks: first the one with position and button, then the one without
  // arguments.
  input.mouseButton(0, false);
  EXPECT_EQ(app.calls, (Calls{"keyPressed 97", "keyReleased 97", "mouseDragged 120 90 0",
                              "mouseReleased 120 90 0", "mouseReleased"}));
}

TEST_F(InputDispatchTest, AScrollReachesTheAppAtThePointerOnceTheMouseCounts) {
  input.cursorPlaced(30, 40);
  input.scrolled(0, 1);
  EXPECT_TRUE(app.calls.empty()) << "before the first poll, as the other mouse events";
  openMouseGate();
  // The offsets pass through unrounded and with their sign; the position comes from the last known
  // pointer, here 30, 40.
  input.scrolled(0.5, -2);
  input.closeRequested();
  // Dropped because of the close request, although the mouse gate is open by now.
  input.scrolled(0, 1);
  EXPECT_EQ(app.calls, (Calls{"mouseScrolled 30 40 0.500000 -2.000000"}));
}

// While several buttons are held, a drag names the one pressed last. Only when the last held
// button is up does motion count as a plain move again.
TEST_F(InputDispatchTest, MotionIsADragWithTheLatestButtonWhileAnyIsHeld) {
  openMouseGate();
  input.cursorMoved(10, 20);
  input.mouseButton(0, true);
  input.mouseButton(2, true);
  // Coordinates round down, not towards zero: -3.5 becomes -4, so a pointer left of the window
  // never reads as one pixel further right than it is.
  input.cursorMoved(-3.5, 40);
  input.mouseButton(2, false);
  input.mouseButton(0, false);
  input.cursorMoved(50, 60);
  EXPECT_EQ(app.calls, (Calls{"mouseMoved 10 20", "mousePressed 10 20 0", "mousePressed 10 20 2",
                              "mouseDragged -4 40 2", "mouseReleased -4 40 2", "mouseReleased",
                              "mouseReleased -4 40 0", "mouseReleased", "mouseMoved 50 60"}));
}

TEST_F(InputDispatchTest, AReleaseCarriesItsPressesCode) {
  // The dispatch remembers the code reported for each held key, and the release repeats it
  // whatever code the release event brings. In the first case 'A' (65) goes down and 'a' (97)
  // comes up, yet 65 is released. A release without a remembered press uses its own code, as 127
  // does here.
  struct Case {
    const char* name;
    std::function<void(InputDispatch&)> events;
    Calls expected;
  };
  const Case cases[] = {
      {"Shift went up before the key",
       [](InputDispatch& in) {
         in.key(38, KeyAction::Press, 'A');
         in.key(38, KeyAction::Release, 'a');
       },
       {"keyPressed 65", "keyReleased 65"}},
      {"a repeat is a press again",
       [](InputDispatch& in) {
         in.key(38, KeyAction::Press, 'a');
         // A repeat also replaces the remembered code: it changes from 97 to 65, so the release
         // below gives 65.
         in.key(38, KeyAction::Repeat, 'A');
         in.key(38, KeyAction::Release, 'a');
       },
       {"keyPressed 97", "keyPressed 65", "keyReleased 65"}},
      {"a key never seen pressed",
       [](InputDispatch& in) { in.key(22, KeyAction::Release, KEY_BACKSPACE); },
       {"keyReleased 127"}},
      {"keys without a code",
       [](InputDispatch& in) {
         // Without a code neither the press nor the release reaches the app.
         in.key(50, KeyAction::Press, std::nullopt);
         in.key(50, KeyAction::Release, std::nullopt);
       },
       {}},
      {"two keys held at once",
       [](InputDispatch& in) {
         in.key(113, KeyAction::Press, KEY_LEFT);
         in.key(116, KeyAction::Press, KEY_DOWN);
         // Codes are kept per key, the first argument, so the later press of 116 does not disturb
         // the one remembered for 113.
         in.key(113, KeyAction::Release, KEY_LEFT);
         in.key(116, KeyAction::Release, KEY_DOWN);
       },
       {"keyPressed 356", "keyPressed 359", "keyReleased 356", "keyReleased 359"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair for each case, so that no held key or recorded line carries over from the case
    // before.
    RecordingApp fresh;
    InputDispatch dispatch(fresh);
    c.events(dispatch);
    EXPECT_EQ(fresh.calls, c.expected);
  }
}

TEST_F(InputDispatchTest, EscapesPressAndACloseRequestQuitAndSilenceEverythingAfter) {
  const std::function<void(InputDispatch&)> quits[] = {
      [](InputDispatch& in) { in.key(9, KeyAction::Press, KEY_ESC); },
      [](InputDispatch& in) { in.closeRequested(); },
  };
  for (const auto& quit : quits) {
    RecordingApp fresh;
    InputDispatch dispatch(fresh);
    // Opens the mouse gate first; otherwise the mouse events below would be dropped for that
    // reason and prove nothing about quitting.
    dispatch.pollFinished();
    EXPECT_FALSE(dispatch.quitting());
    quit(dispatch);
    EXPECT_TRUE(dispatch.quitting());
    // A snapshot instead of an empty list, since the quit itself may be heard: Escape's press
    // leaves "keyPressed 27", a close request leaves nothing.
    const Calls heard = fresh.calls;

    // Even the release that belongs to the reported Escape press is swallowed.
    dispatch.key(9, KeyAction::Release, KEY_ESC);
    dispatch.key(38, KeyAction::Press, 'a');
    dispatch.cursorMoved(1, 2);
    dispatch.mouseButton(0, true);
    dispatch.mouseButton(0, false);
    dispatch.resized(300, 200);
    dispatch.filesDropped({"a.txt"});
    EXPECT_EQ(fresh.calls, heard);
  }
}

TEST_F(InputDispatchTest, OnlyEscapesPressQuits) {
  // A lone release is passed on as 27 but does not quit; the press after it is both reported and
  // quits.
  input.key(9, KeyAction::Release, KEY_ESC);
  EXPECT_FALSE(input.quitting());
  input.key(9, KeyAction::Press, KEY_ESC);
  EXPECT_EQ(app.calls, (Calls{"keyReleased 27", "keyPressed 27"}));
  EXPECT_TRUE(input.quitting());
}

TEST_F(InputDispatchTest, WithoutQuitOnEscapeEscapeIsAKeyLikeAnyAndOnlyACloseQuits) {
  input.setQuitOnEscape(false);
  input.key(9, KeyAction::Press, KEY_ESC);
  input.key(9, KeyAction::Repeat, KEY_ESC);
  input.key(9, KeyAction::Release, KEY_ESC);
  EXPECT_FALSE(input.quitting());
  EXPECT_EQ(app.calls, (Calls{"keyPressed 27", "keyPressed 27", "keyReleased 27"}));
  input.closeRequested();
  EXPECT_TRUE(input.quitting());
}

TEST_F(InputDispatchTest, AResizeSetsTheViewSizeBeforeTheAppHearsOfIt) {
  // Starts from a size other than 700 x 500, so the getters below can only pass if the resize
  // changed it.
  setViewSize(1024, 768);
  input.resized(700, 500);
  EXPECT_EQ(app.calls, (Calls{"windowResized 700 500 view 700 500"}));
  EXPECT_EQ(getWidth(), 700);
  EXPECT_EQ(getHeight(), 500);
  // The view size is shared by the whole process, so it is put back for the tests that follow.
  setViewSize(0, 0);
}

// Device pixels in, logical pixels out: the pointer to the logical pixel it is in, sizes to
// the nearest whole logical pixel.
TEST(InputDispatchScale, PointerAndSizesReachTheAppInLogicalPixels) {
  struct Case {
    float scale;
    double pointerX, pointerY;  // device pixels
    int deviceWidth, deviceHeight;
    Calls expected;
  };
  // The pointer is divided by the scale and rounded down, sizes are rounded to nearest. At 1.5 the
  // pointer 1351.4, 179.9 gives 900.93, 119.93 and so 900, 119, while 1537 x 1151 gives 1024.67 x
  // 767.33 and so 1025 x 767.
  const Case cases[] = {
      {1, 900.0, 120.5, 1200, 900,
       {"mouseMoved 900 120", "mouseReleased 900 120 0", "mouseReleased",
        "windowResized 1200 900 view 1200 900"}},
      {2, 1801.0, 241.9, 2048, 1536,
       {"mouseMoved 900 120", "mouseReleased 900 120 0", "mouseReleased",
        "windowResized 1024 768 view 1024 768"}},
      {1.5, 1351.4, 179.9, 1537, 1151,
       {"mouseMoved 900 119", "mouseReleased 900 119 0", "mouseReleased",
        "windowResized 1025 767 view 1025 767"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    RecordingApp app;
    InputDispatch input(app, c.scale);
    input.pollFinished();
    input.cursorMoved(c.pointerX, c.pointerY);
    input.mouseButton(0, true);
    input.mouseButton(0, false);
    input.resized(c.deviceWidth, c.deviceHeight);
    // The press, between move and release, is left out of the table.
    ASSERT_EQ(app.calls.size(), 5u);
    // Index 1 is the press, right after the move; the size check above must come first, or this
    // could erase past the end.
    app.calls.erase(app.calls.begin() + 1);
    EXPECT_EQ(app.calls, c.expected);
  }
  setViewSize(0, 0);
}

// Dragged to a denser display: the library grows the framebuffer to keep the logical size
// (the same view, no windowResized), or cannot (a smaller view, reported).
TEST(InputDispatchScale, AContentScaleChangeRereadsThePointerAndReportsOnlyANewLogicalSize) {
  RecordingApp app;
  InputDispatch input(app, 1);
  input.pollFinished();
  // The view that the new logical size is compared with; it must match the first scale change for
  // that one to stay silent.
  setViewSize(1024, 768);
  input.cursorMoved(600, 300);
  app.calls.clear();

  // 2048 x 1536 at scale 2 is 1024 x 768, the view already set, so nothing is reported. The
  // pointer is reread without a callback: 600, 300 becomes 300, 150.
  input.contentScaleChanged(2, 2048, 1536);
  EXPECT_EQ(input.contentScale(), 2.0f);
  EXPECT_EQ(app.calls, Calls{});
  EXPECT_EQ(getWidth(), 1024);
  EXPECT_EQ(app.mouseX, 300) << "the pointer, at the same device pixel, in the new scale";
  EXPECT_EQ(app.mouseY, 150);
  // The resize the library reports as it grows the window to keep the logical size.
  input.resized(2048, 1536);
  // Unlike a scale change, a resize is reported even when the logical size is the same as before.
  EXPECT_EQ(app.calls, (Calls{"windowResized 1024 768 view 1024 768"}));

  app.calls.clear();
  // 2048 / 1.5 is 1365.33 and 1536 / 1.5 is 1024, which differs from the view, so this change is
  // reported.
  input.contentScaleChanged(1.5, 2048, 1536);
  EXPECT_EQ(app.calls, (Calls{"windowResized 1365 1024 view 1365 1024"}));
  // A release, even without a press, makes the reread pointer visible: 600, 300 in device pixels
  // is 400, 200 at scale 1.5.
  input.mouseButton(0, false);
  EXPECT_EQ(app.calls.back(), "mouseReleased");
  EXPECT_EQ(app.calls[1], "mouseReleased 400 200 0");

  input.closeRequested();
  app.calls.clear();
  // At scale 1 the size would be 2048 x 1536, a new one, so only the quit keeps this quiet.
  input.contentScaleChanged(1, 2048, 1536);
  EXPECT_EQ(app.calls, Calls{}) << "nothing after quitting";
  setViewSize(0, 0);
}

// The mouse gate is never opened here: drops do not wait for it. All the names arrive in a single
// call.
TEST_F(InputDispatchTest, DroppedFilesArriveAtThePointer) {
  input.cursorPlaced(30, 40);
  input.filesDropped({"a.png", "b c.txt"});
  EXPECT_EQ(app.calls, (Calls{"dragEvent at 30 40 a.png b c.txt"}));
}

}  // namespace
}  // namespace platform
