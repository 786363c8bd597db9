// The plain immediate-mode reference picture.
#include "immediate_renderer.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/bitmap_font.h"

namespace bench {

// Draws the scene one primitive at a time: the constructor tabulates a unit circle, fan() scales
// it into a disc, and text() turns glyph rows into quads. frame() sets the GL state it needs,
// draws the circles and then the text over them. It also restarts the shared count of
// glBegin/glEnd pairs, which fan() and text() raise.
ImmediateRenderer::ImmediateRenderer() {
  for (int i = 0; i <= FAN_SEGMENTS; ++i) {
    // The modulo makes the last entry equal the first: i = 20 gives angle 0, not a rounded 2 pi,
    // so the fan closes exactly.
    const double angle = 2.0 * 3.14159265358979323846 * (i % FAN_SEGMENTS) / FAN_SEGMENTS;
    unitX_[i] = static_cast<float>(std::cos(angle));
    unitY_[i] = static_cast<float>(std::sin(angle));
  }
}

void ImmediateRenderer::fan(float radius) {
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(0, 0);
  for (int i = 0; i <= FAN_SEGMENTS; ++i) glVertex2f(radius * unitX_[i], radius * unitY_[i]);
  glEnd();
  ++beginEndPairs_;
}

void ImmediateRenderer::text(std::string_view line, float x, float y) {
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_QUADS);
  float penX = x;
  for (const char c : line) {
    const std::span<const std::uint8_t> glyph = platform::fontGlyph(c);
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      // y is the baseline: row 0 starts FONT_ASCENT_PX above it and later rows go down.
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
  ++beginEndPairs_;
}

void ImmediateRenderer::frame(const SandboxApp& app, int width, int height) {
  beginEndPairs_ = 0;
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  for (const PhysicsCircle& circle : app.circles) {
    const b2Body* body = circle.body;
    const b2Vec2 position = body->GetPosition();
    glPushMatrix();
    // Box2D holds metres and radians, while GL is given pixels and degrees; the radius is in
    // pixels already.
    glTranslatef(metresToPixels(position.x), metresToPixels(position.y), 0);
    glRotatef(body->GetAngle() * 180.0f / b2_pi, 0, 0, 1);
    glColor4ub(0, 255, static_cast<GLubyte>(circle.blueLevel), 255);
    fan(circle.radius);
    if (!body->IsAwake()) {
      glEnable(GL_BLEND);
      // Alpha 100 of 255 mixes in about 39% white, raising red from 0 to 100.
      glColor4ub(255, 255, 255, 100);
      fan(circle.radius);
      glDisable(GL_BLEND);
    }
    glPopMatrix();
  }
  text(SandboxApp::INSTRUCTIONS, 20, static_cast<float>(height - 20));
}

}  // namespace bench
