// The camera's maps, in double so that the pointer lands on the world point it is over.
#include "ballpit/platform/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/log.h"

namespace platform {
namespace {

// Maps points between a world and the screen for a 2D camera: an offset from the target is turned,
// scaled by the zoom and placed relative to the anchor, and the inverse undoes those steps. The
// maps and edits first have flawOf check the camera; a flaw is logged, and the call returns its
// input, returns the identity or changes nothing. The arithmetic runs in double and is narrowed to
// float only in the result. begin and end work as a pair on the current canvas's matrix stack, so
// each begin needs its end.
struct Point {
  double x;
  double y;
};

// The camera's rotation as cosine and sine, exact at whole quarter turns so that a camera
// turned by 90 degrees keeps the picture's rows and columns on whole pixels.
struct Turn {
  double cos;
  double sin;
};

// std::remainder drops whole turns without rounding, so 450 gives 90 and 270 gives -90, and both
// reach the exact cases. std::cos of a rounded quarter turn would give a tiny non-zero value
// instead.
Turn turnOf(float degrees) {
  const double reduced = std::remainder(static_cast<double>(degrees), 360.0);  // -180..180
  if (reduced == 0) return {1, 0};
  if (reduced == 90) return {0, 1};
  if (reduced == -90) return {0, -1};
  if (reduced == 180 || reduced == -180) return {-1, 0};
  const double radians = reduced * std::numbers::pi / 180.0;
  return {std::cos(radians), std::sin(radians)};
}

// NaN fails both comparisons and infinity exceeds the limit, so no separate finiteness test is
// needed.
bool isWorkablePoint(Point p) {
  return std::abs(p.x) <= CAMERA_LARGEST_COORDINATE && std::abs(p.y) <= CAMERA_LARGEST_COORDINATE;
}

bool isWorkablePoint(Vec2f p) { return isWorkablePoint(Point{p.x, p.y}); }

// NaN fails here too. Zero and negative zooms are refused, which the division in unturned relies
// on.
bool isWorkableZoom(double zoom) { return zoom >= CAMERA_MIN_ZOOM && zoom <= CAMERA_MAX_ZOOM; }

// Why `camera` cannot be used, or empty when it can.
std::string_view flawOf(const Camera2D& camera) {
  if (!isWorkableZoom(camera.zoom)) return "zoom must be from 1/4096 to 4096";
  if (!std::isfinite(camera.rotation)) return "rotation must be finite";
  if (!isWorkablePoint(camera.target)) return "target must be finite and within 1e30";
  if (!isWorkablePoint(camera.anchor)) return "anchor must be finite and within 1e30";
  return {};
}

void refuse(std::string_view operation, std::string_view reason) {
  log(LogLevel::Error,
      "Camera2D :: " + std::string(operation) + " : - " + std::string(reason) + " -");
}

bool isUsable(const Camera2D& camera, std::string_view operation) {
  const std::string_view flaw = flawOf(camera);
  if (flaw.empty()) return true;
  refuse(operation, flaw);
  return false;
}

// The world offset from the target that appears `screen` away from the anchor: the inverse
// of the camera's linear part.
Point unturned(const Camera2D& camera, Point screen) {
  const Turn turn = turnOf(camera.rotation);
  const double x = screen.x / camera.zoom;
  const double y = screen.y / camera.zoom;
  // The transposed rotation is the inverse one. With rotation 90 and zoom 2, a screen offset of
  // (0, 10) is first scaled to (0, 5) and then turned to (5, 0).
  return {turn.cos * x + turn.sin * y, -turn.sin * x + turn.cos * y};
}

Point toWorld(const Camera2D& camera, Vec2f screen) {
  // Widened before the subtraction, which would otherwise be rounded to float.
  const Point offset = unturned(camera, {static_cast<double>(screen.x) - camera.anchor.x,
                                         static_cast<double>(screen.y) - camera.anchor.y});
  return {camera.target.x + offset.x, camera.target.y + offset.y};
}

// The matrix of a usable camera.
Affine matrixOf(const Camera2D& camera) {
  const Turn turn = turnOf(camera.rotation);
  const double a = camera.zoom * turn.cos;
  const double b = camera.zoom * turn.sin;
  Affine m;
  m.linear[0][0] = static_cast<float>(a);
  m.linear[0][1] = static_cast<float>(-b);
  m.linear[1][0] = static_cast<float>(b);
  m.linear[1][1] = static_cast<float>(a);
  // Chosen so that the target lands on the anchor. With zoom 2, no rotation, target (10, 20) and
  // anchor (100, 100), the translation is (80, 60), and 2 * 10 + 80 is 100 again.
  m.translation[0] =
      static_cast<float>(camera.anchor.x - (a * camera.target.x - b * camera.target.y));
  m.translation[1] =
      static_cast<float>(camera.anchor.y - (b * camera.target.x + a * camera.target.y));
  return m;
}

}  // namespace

bool Camera2D::isWorkable() const { return flawOf(*this).empty(); }

void Camera2D::begin() const {
  const bool usable = isUsable(*this, "begin");
  Canvas* canvas = currentCanvas();
  if (canvas == nullptr) return;
  // Pushed even when the camera is flawed, so that the matching end pops this entry and not one
  // that an outer caller pushed.
  canvas->pushMatrix();
  if (usable) canvas->multiplyMatrix(matrixOf(*this));
}

void Camera2D::end() const {
  if (Canvas* canvas = currentCanvas()) canvas->popMatrix();
}

Affine Camera2D::matrix() const {
  return isUsable(*this, "matrix") ? matrixOf(*this) : Affine::identity();
}

Vec2f Camera2D::worldToScreen(Vec2f world) const {
  if (!isUsable(*this, "worldToScreen")) return world;
  const Turn turn = turnOf(rotation);
  const double x = static_cast<double>(world.x) - target.x;
  const double y = static_cast<double>(world.y) - target.y;
  return {static_cast<float>(anchor.x + zoom * (turn.cos * x - turn.sin * y)),
          static_cast<float>(anchor.y + zoom * (turn.sin * x + turn.cos * y))};
}

Vec2f Camera2D::screenToWorld(Vec2f screen) const {
  if (!isUsable(*this, "screenToWorld")) return screen;
  const Point world = toWorld(*this, screen);
  return {static_cast<float>(world.x), static_cast<float>(world.y)};
}

// Keeps the world point under screenPoint in place while the zoom changes. With zoom 1, target and
// anchor at (0, 0), point (100, 0) and factor 2, the held point is (100, 0), its new offset is
// (50, 0), and so the target becomes (50, 0).
void Camera2D::zoomAbout(Vec2f screenPoint, float factor) {
  if (!isUsable(*this, "zoomAbout")) return;
  if (!(std::isfinite(factor) && factor > 0)) {
    refuse("zoomAbout", "factor must be finite and above 0");
    return;
  }
  if (!isWorkablePoint(screenPoint)) {
    refuse("zoomAbout", "point must be finite and within 1e30");
    return;
  }
  const Point held = toWorld(*this, screenPoint);
  // Worked out on a copy, so that a refusal below leaves both zoom and target as they were.
  Camera2D zoomed = *this;
  // The limits are powers of two, exact in either precision.
  zoomed.zoom = static_cast<float>(std::clamp(static_cast<double>(zoom) * factor,
                                              double{CAMERA_MIN_ZOOM}, double{CAMERA_MAX_ZOOM}));
  const Point offset = unturned(zoomed, {static_cast<double>(screenPoint.x) - anchor.x,
                                         static_cast<double>(screenPoint.y) - anchor.y});
  const Point moved{held.x - offset.x, held.y - offset.y};
  if (!isWorkablePoint(moved)) {
    refuse("zoomAbout", "target would leave the range of 1e30");
    return;
  }
  zoom = zoomed.zoom;
  target = {static_cast<float>(moved.x), static_cast<float>(moved.y)};
}

void Camera2D::pan(Vec2f screenDelta) {
  if (!isUsable(*this, "pan")) return;
  if (!std::isfinite(screenDelta.x) || !std::isfinite(screenDelta.y)) {
    refuse("pan", "delta must be finite");
    return;
  }
  // A delta is a difference of two screen points, so the anchor plays no part. The target moves
  // against it to make the picture follow: at zoom 2 without rotation, a delta of (10, 0) moves
  // the target by -5 in x.
  const Point offset = unturned(*this, {screenDelta.x, screenDelta.y});
  const Point moved{target.x - offset.x, target.y - offset.y};
  if (!isWorkablePoint(moved)) {
    refuse("pan", "target would leave the range of 1e30");
    return;
  }
  target = {static_cast<float>(moved.x), static_cast<float>(moved.y)};
}

}  // namespace platform
