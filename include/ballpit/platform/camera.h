// A 2-D camera: which part of a world the window shows, how large and how turned, and the maps
// between the window's points and the world's, for drawing and for the pointer.
#pragma once

#include "ballpit/platform/affine.h"
#include "ballpit/platform/geometry.h"

namespace platform {

/// The zooms a camera takes: from 1/4096 to 4096 screen pixels per world unit.
inline constexpr float CAMERA_MIN_ZOOM = 1.0f / 4096;
inline constexpr float CAMERA_MAX_ZOOM = 4096;
/// The largest coordinate of a camera's target and anchor, so that its matrix stays finite.
inline constexpr float CAMERA_LARGEST_COORDINATE = 1e30f;

/// The map world -> screen = translate(anchor) * rotate(rotation) * scale(zoom) *
/// translate(-target): the world point `target` appears at the screen point `anchor`, the
/// world turned about it by `rotation` and magnified `zoom` times. World units are whatever the
/// drawing inside begin/end uses (window pixels for the physics layer); screen points are
/// logical pixels, as the pointer's. A plain value: copy it, keep it, set its fields; the
/// default camera maps every point to itself.
///
/// A camera is workable while `zoom` is from CAMERA_MIN_ZOOM to CAMERA_MAX_ZOOM, `rotation` is
/// finite and `target` and `anchor` are finite and within CAMERA_LARGEST_COORDINATE on each
/// axis: it is then invertible. Each operation of a camera that is not (a zoom of 0, say, or
/// NaN) logs "Camera2D :: <operation> : - <reason> -" at Error, and maps points and draws as
/// the identity, so that the picture stays finite and begin/end still balance.
struct Camera2D {
  Vec2f target;        ///< the world point shown at `anchor`
  Vec2f anchor;        ///< logical pixels: the window's centre, say
  float zoom = 1;      ///< screen pixels per world unit
  float rotation = 0;  ///< degrees; positive turns the world clockwise on screen, as rotate

  /// Whether the camera is workable (above), without logging.
  bool isWorkable() const;

  /// Pushes the matrix and applies the camera to it (after the transform already current),
  /// so that what follows is drawn in world units; end() pops it. Without a current canvas
  /// they do nothing.
  void begin() const;
  void end() const;

  /// The map from world to logical pixels that begin applies. A whole quarter turn is exact.
  Affine matrix() const;
  /// Where a world point appears, computed in double and rounded to float: the same point,
  /// to float rounding, that matrix() gives.
  Vec2f worldToScreen(Vec2f world) const;
  /// The world point that appears at `screen` (a pointer's position): worldToScreen's exact
  /// inverse, computed in double. Only the rounding of the result to float is lost: a round
  /// trip screen -> world -> screen is off by at most zoom x the float spacing at the world
  /// point, 1e-4 px while zoom times the world coordinate stays below about 1,000.
  Vec2f screenToWorld(Vec2f screen) const;

  /// Multiplies the zoom by `factor` (above 1 zooms in) and moves the target so that the world
  /// point at `screenPoint` stays there: a mouse wheel zooming about the pointer. A zoom
  /// beyond CAMERA_MIN_ZOOM..CAMERA_MAX_ZOOM stops at the limit, the point still held. Refused,
  /// changing nothing: a factor that is not finite and above 0, a point that is not finite, and
  /// a target that would leave the workable range.
  void zoomAbout(Vec2f screenPoint, float factor);
  /// Moves the target so that the world follows a pointer dragged by `screenDelta` logical
  /// pixels: the world point under the pointer before stays under it. Refused, changing
  /// nothing: a delta that is not finite, or one that would take the target out of range.
  void pan(Vec2f screenDelta);
};

}  // namespace platform
