// Which of the two OpenGL renderers a desktop window draws with, and the order in which
// setupOpenGL tries them.
#pragma once

#include <vector>

namespace platform {

/// GlBackend in a context that keeps the fixed-function pipeline (OpenGL 1.5 or later with the
/// compatibility profile), or ShaderBackend with GLSL 1.50 in a 3.2 core-profile one.
enum class Renderer { FixedFunction, Shaders };

/// The renderers setupOpenGL tries, in this order, given the value of the environment variable
/// BALLPIT_RENDERER (null when it is unset): "fixed" or "shaders" the one it names alone;
/// otherwise both, the shader one first. An unset or empty variable chooses nothing; any other
/// value logs an Error and is ignored.
std::vector<Renderer> renderersToTry(const char* forced);

}  // namespace platform
