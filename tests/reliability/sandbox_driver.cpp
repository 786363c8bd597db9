// The event decoder, the checking backend and the driver that hands events to SandboxApp.
#include "sandbox_driver.h"

#include <algorithm>
#include <cmath>

#include "ballpit/platform/graphics.h"
#include "ballpit/platform/random.h"

namespace reliability {
namespace {

constexpr int BUTTONS = 8;         // the windowing library's mouse buttons
constexpr int KEY_CODES = 512;     // key codes the application may see
constexpr int MAX_VIEW = 32768;    // window sizes are 15-bit on X11

// u8, u16 and u32 do not check bounds, so the caller must ask has() for an event's whole length
// before reading any of it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  std::uint8_t u8() { return bytes_[at_++]; }
  std::uint16_t u16() {
    // The low byte is read in a statement of its own because the order of two u8() calls inside
    // one | expression is not fixed. The bytes 0x34, 0x12 read as 0x1234.
    const auto low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    // Without the cast the high half would be promoted to a signed int, and from 0x8000 up the
    // shift would reach its sign bit.
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

class Writer {
 public:
  void u8(int v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  // Keeps the low 16 bits in two's complement: -7 is written as 0xf9, 0xff, which the decoder's
  // int16 cast turns back into -7.
  void u16(int v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  void u32(int v) {
    const auto u = static_cast<std::uint32_t>(v);
    u16(static_cast<int>(u & 0xffff));
    u16(static_cast<int>(u >> 16));
  }
  std::vector<std::uint8_t> bytes;
};

bool fitsInt16(int v) { return v >= -32768 && v <= 32767; }

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Any bytes decode to something: the op, codes and sizes are reduced to their ranges, so an event
// is refused only when it is cut short. Cases with a payload check its length first and otherwise
// return the events completed so far.
std::vector<Event> decodeEvents(std::span<const std::uint8_t> bytes) {
  using Kind = Event::Kind;
  Reader in(bytes);
  std::vector<Event> events;
  while (in.has(1)) {
    const std::uint8_t op = in.u8();
    Event e;
    switch (op % 8) {
      case 0:
      case 2:
        if (!in.has(5)) return events;
        e.kind = op % 8 == 0 ? Kind::MouseReleased : Kind::MousePressed;
        e.x = static_cast<std::int16_t>(in.u16());
        e.y = static_cast<std::int16_t>(in.u16());
        e.code = in.u8() % BUTTONS;
        break;
      case 1:
        if (!in.has(9)) return events;
        e.kind = Kind::MouseReleased;
        e.x = static_cast<std::int32_t>(in.u32());
        e.y = static_cast<std::int32_t>(in.u32());
        e.code = in.u8() % BUTTONS;
        break;
      case 3:
        if (!in.has(4)) return events;
        e.kind = Kind::MouseMoved;
        e.x = static_cast<std::int16_t>(in.u16());
        e.y = static_cast<std::int16_t>(in.u16());
        break;
      case 4:
      case 5:
        if (!in.has(2)) return events;
        e.kind = op % 8 == 4 ? Kind::KeyPressed : Kind::KeyReleased;
        e.code = in.u16() % KEY_CODES;
        break;
      case 6:
        if (!in.has(4)) return events;
        e.kind = Kind::Resized;
        e.x = in.u16() % MAX_VIEW;
        e.y = in.u16() % MAX_VIEW;
        break;
      default:
        e.kind = Kind::Frame;
        // Op 63 gives 1 + 7 = 8 frames, while 71 wraps round to 1. The continue skips the shared
        // push_back, which would add one frame too many.
        for (int i = 0; i < 1 + (op / 8) % 8; ++i) events.push_back(e);
        continue;
    }
    events.push_back(e);
  }
  return events;
}

std::vector<std::uint8_t> encodeEvents(std::span<const Event> events) {
  using Kind = Event::Kind;
  Writer out;
  for (const Event& e : events) {
    switch (e.kind) {
      case Kind::MouseReleased:
      case Kind::MousePressed:
        // Only a release has a 32-bit form. Presses and moves keep the low 16 bits, so a press at
        // x 40000 would come back at -25536.
        if (e.kind == Kind::MouseReleased && !(fitsInt16(e.x) && fitsInt16(e.y))) {
          out.u8(1);
          out.u32(e.x);
          out.u32(e.y);
        } else {
          out.u8(e.kind == Kind::MouseReleased ? 0 : 2);
          out.u16(e.x);
          out.u16(e.y);
        }
        out.u8(e.code);
        break;
      case Kind::MouseMoved:
        out.u8(3);
        out.u16(e.x);
        out.u16(e.y);
        break;
      case Kind::KeyPressed:
      case Kind::KeyReleased:
        out.u8(e.kind == Kind::KeyPressed ? 4 : 5);
        out.u16(e.code);
        break;
      case Kind::Resized:
        out.u8(6);
        out.u16(e.x);
        out.u16(e.y);
        break;
      case Kind::Frame: out.u8(7); break;
    }
  }
  // A member of a local is not moved implicitly; without std::move the return would copy the
  // bytes.
  return std::move(out.bytes);
}

// The pipeline is made current and the generator seeded before the application is built, so its
// constructor already runs against both.
SandboxDriver::SandboxDriver(unsigned seed) {
  platform::setCurrentPipeline(&pipeline_);
  platform::seedRandom(seed);
  app_ = std::make_unique<SandboxApp>();
  pipeline_.attach(*app_);
  pipeline_.start();
}

SandboxDriver::~SandboxDriver() {
  // Detached first, so that the pipeline is never left attached to a destroyed application.
  pipeline_.detach();
  app_.reset();
}

void SandboxDriver::showFirstFrames() {
  apply({Event::Kind::Frame});
  apply({Event::Kind::Frame});
}

void SandboxDriver::apply(const Event& e) {
  using Kind = Event::Kind;
  platform::InputDispatch& input = *pipeline_.input();
  switch (e.kind) {
    case Kind::MouseReleased:
    case Kind::MousePressed:
      // The pointer moves first so that the button changes at the event's own position.
      input.cursorMoved(e.x, e.y);
      input.mouseButton(e.code, e.kind == Kind::MousePressed);
      break;
    case Kind::MouseMoved: input.cursorMoved(e.x, e.y); break;
    case Kind::KeyPressed: input.key(e.code, platform::KeyAction::Press, e.code); break;
    case Kind::KeyReleased: input.key(e.code, platform::KeyAction::Release, e.code); break;
    case Kind::Resized:
      // As the window's framebuffer-size callback hands it on.
      pipeline_.resized(e.x, e.y);
      forced_ = true;
      break;
    case Kind::Frame:
      // When no frame was drawn there is nothing new to check, and frameProblem_ keeps the verdict
      // on the last one.
      if (pipeline_.runPass(*this)) checkFrame();
      break;
  }
}

// Shown by the gate's target, where it is kept.
void SandboxDriver::present() {}

void SandboxDriver::checkFrame() {
  frameProblem_.clear();
  if (!drawn_.allFinite) frameProblem_ += "a vertex that is not finite was drawn\n";
  // The font's cells span rows baseline - 11 to baseline + 2, and vertices lie on pixel
  // edges, so a baseline at height - 20 keeps the line within these bounds.
  const auto h = static_cast<float>(platform::getHeight());
  // In a view 768 high the baseline is 748, so the white box must lie between y 737 and 751 and
  // start at x 20 or further right.
  if (!drawn_.anyWhite) {
    frameProblem_ += "no instruction line\n";
  } else if (drawn_.whiteTop < h - 31 || drawn_.whiteBottom > h - 17 ||
             drawn_.whiteLeft < 20) {
    frameProblem_ += "the instruction line spans x " + std::to_string(drawn_.whiteLeft) +
                     ", y " + std::to_string(drawn_.whiteTop) + " to " +
                     std::to_string(drawn_.whiteBottom) + " in a view " +
                     std::to_string(platform::getHeight()) + " high\n";
  }
  // Compared with the last frame presented, not the last one drawn, so small changes held back one
  // after another cannot add up unnoticed. It must be worked out before lastPresented_ is
  // overwritten below.
  const bool changed = !drawn_.sameFrameAs(lastPresented_);
  if (pipeline_.drawing().lastFramePassed()) {
    if (!presented_.sameFrameAs(drawn_)) {
      frameProblem_ += "the frame presented is not the frame drawn\n";
    }
    if (!changed && !forced_) {
      frameProblem_ += "an unchanged frame was presented though nothing forced it\n";
    }
    lastPresented_.copyFrame(drawn_);
    // Cleared only once a frame has gone through, so a resize stays in force until then.
    forced_ = false;
  } else if (changed) {
    frameProblem_ += "a frame that changes the picture was not presented\n";
  }
}

// Joins the stored verdict on the last frame with a fresh look at the log and the world, so it can
// be called after any event, not just after a frame.
std::string SandboxDriver::problems() {
  std::string found = frameProblem_;
  if (const std::string printed = log_.printed(); !printed.empty()) {
    found += "printed: " + printed;
  }
  const b2World* world = app_->box2d.getWorld();
  if (world == nullptr) return found + "no world\n";

  bodies_.clear();
  for (const b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext()) {
    bodies_.push_back(b);
    if (!finite(b->GetPosition()) || !std::isfinite(b->GetAngle()) ||
        !finite(b->GetLinearVelocity()) || !std::isfinite(b->GetAngularVelocity())) {
      found += "a body at (" + std::to_string(b->GetPosition().x) + ", " +
               std::to_string(b->GetPosition().y) + ") is not finite\n";
    }
  }
  std::sort(bodies_.begin(), bodies_.end());
  const auto& circles = app_->circles;
  // The extra one is the ground body that carries the walls: three circles need four bodies.
  if (bodies_.size() != circles.size() + 1) {
    found += std::to_string(bodies_.size()) + " bodies for " + std::to_string(circles.size()) +
             " circles and the walls\n";
  }
  if (!std::binary_search(bodies_.begin(), bodies_.end(), app_->box2d.groundBody)) {
    found += "the walls are not in the world\n";
  }
  std::vector<const b2Body*> circleBodies;
  circleBodies.reserve(circles.size());
  for (const PhysicsCircle& c : circles) {
    // Only the pointer's value is compared, so this works even when the body has been destroyed.
    if (!std::binary_search(bodies_.begin(), bodies_.end(), c.body)) {
      found += "a circle's body is not in the world\n";
    }
    circleBodies.push_back(c.body);
  }
  std::sort(circleBodies.begin(), circleBodies.end());
  // Sorting puts equal pointers side by side. The count alone could miss this: three circles on
  // two bodies, plus one stray body and the walls, still make four.
  if (std::adjacent_find(circleBodies.begin(), circleBodies.end()) != circleBodies.end()) {
    found += "two circles share a body\n";
  }
  return found;
}

}  // namespace reliability
