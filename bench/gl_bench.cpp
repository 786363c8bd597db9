// Drawing with OpenGL in a real window, timed to glFinish: ballpit's batch (the app's draw
// through the canvas and GlBackend) against the plain immediate-mode way of drawing the same
// picture (push, translate, rotate, one triangle fan per disc, pop).
//
// Needs a display; without DISPLAY it starts its own Xvfb. Real time is the wall time of a
// frame up to glFinish; CPU time is the main thread's alone (the software renderer's worker
// threads are not in it). Both are in every result.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "physics/pixels.h"
#include "platform/app_window.h"
#include "platform/bitmap_font.h"
#include "platform/canvas.h"
#include "platform/gl_backend.h"
#include "platform/graphics.h"
#include "scene.h"
#include "x_server.h"

namespace bench {
namespace {

constexpr const char* INSTRUCTIONS =
    "Press arrow keys to change gravity direction, click to add circles, press backspace to "
    "delete";
constexpr int FAN_SEGMENTS = platform::Canvas::CIRCLE_SEGMENTS;

std::vector<unsigned char> readPixels() {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT * 4);
  glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// What a frame of ballpit draws with, as the window's run loop sets it up.
struct BallpitRenderer {
  platform::GlBackend backend;
  platform::Canvas canvas{backend};

  void frame(SandboxApp& app) {
    platform::setCurrentCanvas(&canvas);
    canvas.beginFrame(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_WIDTH, WINDOW_HEIGHT);
    app.draw();
    canvas.endFrame();
    glFinish();
    platform::setCurrentCanvas(nullptr);
  }
};

// The plain immediate-mode picture: the GL matrix stack per disc, a fan of 20 segments, the
// overlay blended the same way, the text as one quad per run of glyph pixels.
struct ImmediateRenderer {
  float unitX[FAN_SEGMENTS + 1];
  float unitY[FAN_SEGMENTS + 1];
  int beginEndPairs = 0;

  ImmediateRenderer() {
    for (int i = 0; i <= FAN_SEGMENTS; ++i) {
      const double angle = 2.0 * 3.14159265358979323846 * (i % FAN_SEGMENTS) / FAN_SEGMENTS;
      unitX[i] = static_cast<float>(std::cos(angle));
      unitY[i] = static_cast<float>(std::sin(angle));
    }
  }

  void fan(float radius) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0, 0);
    for (int i = 0; i <= FAN_SEGMENTS; ++i) glVertex2f(radius * unitX[i], radius * unitY[i]);
    glEnd();
    ++beginEndPairs;
  }

  void text(const char* line, float x, float y) {
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    float penX = x;
    for (const char* c = line; *c != '\0'; ++c) {
      const std::span<const std::uint8_t> glyph = platform::fontGlyph(*c);
      for (std::size_t row = 0; row < glyph.size(); ++row) {
        const float top = y - platform::FONT_ASCENT_PX + static_cast<float>(row);
        platform::forEachGlyphRun(glyph[row], [&](int column, int length) {
          const float left = penX + static_cast<float>(column);
          const float right = left + static_cast<float>(length);
          glVertex2f(left, top);
          glVertex2f(right, top);
          glVertex2f(right, top + 1);
          glVertex2f(left, top + 1);
        });
      }
      penX += platform::FONT_ADVANCE_PX;
    }
    glEnd();
    ++beginEndPairs;
  }

  void frame(SandboxApp& app) {
    beginEndPairs = 0;
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (const PhysicsCircle& circle : app.circles) {
      const b2Body* body = circle.body;
      const b2Vec2 position = body->GetPosition();
      glPushMatrix();
      glTranslatef(metresToPixels(position.x), metresToPixels(position.y), 0);
      glRotatef(body->GetAngle() * 180.0f / b2_pi, 0, 0, 1);
      glColor4ub(0, 255, static_cast<GLubyte>(circle.blueLevel), 255);
      fan(circle.radius);
      if (!body->IsAwake()) {
        glEnable(GL_BLEND);
        glColor4ub(255, 255, 255, 100);
        fan(circle.radius);
        glDisable(GL_BLEND);
      }
      glPopMatrix();
    }
    text(INSTRUCTIONS, 20, static_cast<float>(WINDOW_HEIGHT - 20));
    glFinish();
  }
};

// The scenes, made once and kept, so that both renderers draw the very same discs.
std::map<std::pair<int, DiscPlacement>, std::unique_ptr<SandboxApp>>& scenes() {
  static std::map<std::pair<int, DiscPlacement>, std::unique_ptr<SandboxApp>> made;
  return made;
}

SandboxApp& discs(int count, DiscPlacement placement) {
  auto& slot = scenes()[{count, placement}];
  if (!slot) slot = discScene(count, 7, placement);
  return *slot;
}

void drawBallpit(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  BallpitRenderer renderer;
  renderer.frame(app);
  for (auto _ : state) renderer.frame(app);
  state.counters["circles"] = count;
  state.counters["draw_calls"] = renderer.canvas.lastFrameStats().drawCalls;
  state.counters["vertices"] = static_cast<double>(renderer.canvas.lastFrameStats().vertices);
}

void drawImmediate(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  ImmediateRenderer renderer;
  renderer.frame(app);
  for (auto _ : state) renderer.frame(app);
  const std::vector<unsigned char> reference = readPixels();

  // The same picture? Count the pixels where ballpit's frame differs.
  BallpitRenderer ballpit;
  ballpit.frame(app);
  const std::vector<unsigned char> ours = readPixels();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.size(); i += 4) {
    if (ours[i] != reference[i] || ours[i + 1] != reference[i + 1] ||
        ours[i + 2] != reference[i + 2]) {
      ++differing;
    }
  }
  state.counters["circles"] = count;
  state.counters["draw_calls"] = renderer.beginEndPairs;
  state.counters["differing_pixels"] = static_cast<double>(differing);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  bench::PrivateXServer server;
  if (!server.ready()) {
    std::fprintf(stderr, "ballpit_bench_gl: %s\n", server.error().c_str());
    return 1;
  }
  // The app's own window and context; without one, setupOpenGL ends the process.
  platform::AppWindow window;
  platform::setupOpenGL(window, bench::WINDOW_WIDTH, bench::WINDOW_HEIGHT, 0);
  platform::setVerticalSync(false);
  benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  using bench::DiscPlacement;
  const std::pair<int, DiscPlacement> cases[] = {{100, DiscPlacement::Inside},
                                                 {1000, DiscPlacement::Inside},
                                                 {10000, DiscPlacement::Inside},
                                                 {1000, DiscPlacement::Anywhere}};
  for (const auto& [count, placement] : cases) {
    std::string n;
    if (placement == DiscPlacement::Anywhere) n += "edges/";
    n += std::to_string(count);
    benchmark::RegisterBenchmark(("draw/ballpit/" + n).c_str(), bench::drawBallpit, count,
                                 placement)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("draw/immediate/" + n).c_str(), bench::drawImmediate, count,
                                 placement)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::scenes().clear();
  return 0;
}
