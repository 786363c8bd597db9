// Drives SandboxApp without a window the way the run loop does, from a stream of window
// events handed to the platform's own input rules, and checks after each one that its world
// is still sound. The fuzz target, the soak and the bad-input tests all go through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ballpit/platform/render_backend.h"
#include "frame_copy.h"
#include "log_capture.h"
#include "platform/frame_pipeline.h"
#include "sandbox/sandbox_app.h"

namespace reliability {

// One thing the window system can hand the application. What the application hears of it
// is up to the input rules: no mouse callbacks before the second frame, a drag while a
// button is held, nothing at all once Escape has been pressed.
struct Event {
  enum class Kind : std::uint8_t {
    MouseReleased,  // x, y, button: the pointer moves to (x, y), then the button comes up
    MousePressed,   // x, y, button: the pointer moves to (x, y), then the button goes down
    MouseMoved,     // x, y
    KeyPressed,     // code, as the key's own identity too
    KeyReleased,    // code
    Resized,        // x = width, y = height (window pixels)
    Frame,          // the loop's next pass: the end of the poll, update, draw into a frame
  };
  Kind kind = Kind::Frame;
  int x = 0;
  int y = 0;
  int code = 0;  // the mouse button or the key code

  friend bool operator==(const Event&, const Event&) = default;
};

// The byte stream's format, one event after another; an event cut short by the end of the
// stream is dropped. Integers are little-endian.
//   op % 8 == 0  release, window-range pointer: int16 x, int16 y, uint8 button % 8
//   op % 8 == 1  release, any pointer: int32 x, int32 y, uint8 button % 8
//   op % 8 == 2  press: int16 x, int16 y, uint8 button % 8
//   op % 8 == 3  pointer motion: int16 x, int16 y
//   op % 8 == 4  key press: uint16 code % 512
//   op % 8 == 5  key release: uint16 code % 512
//   op % 8 == 6  resize: uint16 width % 32768, uint16 height % 32768 (X11's range, 0 for a
//                minimised window)
//   op % 8 == 7  frames: 1 + (op / 8) % 8 of them
std::vector<Event> decodeEvents(std::span<const std::uint8_t> bytes);
// The inverse, for writing seed inputs and scripts: `events` in the format above (frames
// one per op).
std::vector<std::uint8_t> encodeEvents(std::span<const Event> events);

// Sees every frame the canvas draws, before the frame gate, keeps a copy of it, and keeps what
// the checks need: whether all vertices were finite, and the box of the opaque white ones (the
// instruction line; circles are green to cyan, paler while they sleep, never white).
class CheckingBackend final : public FrameCopy {
 public:
  void beginFrame(const platform::FrameSetup& setup) override;
  void drawTriangles(std::span<const platform::Vertex> vertices, platform::Blend blend) override;

  bool allFinite = true;
  bool anyWhite = false;
  float whiteLeft = 0, whiteTop = 0, whiteRight = 0, whiteBottom = 0;
};

// Owns one SandboxApp set up on a 1024 x 768 view and run by the platform's own frame pipeline,
// which is current while the driver lives (so one at a time), with the random generator and
// the log sink pointed at this driver too. Events go to the input rules as they come, so all
// of those between two frames count as that poll's. Frames go through the pipeline's frame
// gate, as in the window, and a resize forces the next one through, as it does there.
class SandboxDriver : private platform::FrameHost {
 public:
  explicit SandboxDriver(unsigned seed = 1);
  ~SandboxDriver();
  SandboxDriver(const SandboxDriver&) = delete;
  SandboxDriver& operator=(const SandboxDriver&) = delete;

  // Hands the event to the input rules, as the window would, or runs a pass of the loop.
  // Once Escape has been pressed the loop has ended: frames are no longer drawn.
  void apply(const Event& event);
  // The two frames after which mouse events reach the application.
  void showFirstFrames();
  // What is wrong now, one line per broken rule, or "" when all hold:
  //   every circle has a body that is in the world, no two share one, the world holds
  //   exactly the circles and the walls, every body's position, angle and velocity are
  //   finite, nothing was printed, and the last frame drew only finite vertices with the
  //   instruction line 20 pixels above the view's bottom; every frame that differed from the
  //   last one presented was presented, exactly as drawn, and an unchanged one only when a
  //   resize or the first frame forced it.
  std::string problems();

  SandboxApp& app() { return *app_; }
  platform::FrameGate& gate() { return pipeline_.drawing().gate(); }
  std::size_t framesDrawn() const { return static_cast<std::size_t>(pipeline_.framesDrawn()); }
  std::size_t framesPresented() const {
    return static_cast<std::size_t>(pipeline_.framesPresented());
  }

 private:
  void present() override;
  void pollEvents() override {}
  // The checks of problems() on the frame just drawn.
  void checkFrame();
  void waitForNextFrame() override {}

  // The frames the gate lets through, and every frame drawn, seen before the gate.
  FrameCopy presented_;
  CheckingBackend drawn_;
  platform::FramePipeline pipeline_{presented_, {1024, 768}, &drawn_};
  // The frame presented last, as drawn; whether something forced the next one through.
  FrameCopy lastPresented_;
  bool forced_ = true;
  testsupport::LogCapture log_;
  std::unique_ptr<SandboxApp> app_;
  std::string frameProblem_;
  std::vector<const b2Body*> bodies_;  // reused by problems()
};

}  // namespace reliability
