// The OpenGL header of the platform the renderers are built for. Only the renderers' sources
// include it.
#pragma once

#ifdef __EMSCRIPTEN__
// The browser's WebGL 1 is OpenGL ES 2.0.
#include <GLES2/gl2.h>
#else
// Mesa's libGL exports every entry point past 1.1, so the prototypes are linked directly.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#endif
