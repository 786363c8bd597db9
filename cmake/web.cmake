# What the browser build takes in place of the desktop's libraries (included from the top
# CMakeLists.txt when building with emscripten):
#   - Box2D, built once from Debian's source of it (scripts/box2d-source) into the build tree
#     with this same toolchain, and found there;
#   - ballpit_web_host, which links emscripten's GLFW and WebGL 1 into every program of the
#     platform; it stands where the desktop links glfw and OpenGL::GL.

set(BALLPIT_BOX2D_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/deps/box2d-2.4.1 CACHE PATH
  "Box2D's source, which the browser build compiles (scripts/box2d-source unpacks it here)")
set(box2d_build ${PROJECT_BINARY_DIR}/box2d)
set(BALLPIT_BOX2D_PREFIX ${box2d_build}/install)
if(NOT EXISTS ${BALLPIT_BOX2D_PREFIX}/lib/cmake/box2d/box2dConfig.cmake)
  if(NOT EXISTS ${BALLPIT_BOX2D_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No Box2D source in ${BALLPIT_BOX2D_SOURCE_DIR}: run scripts/box2d-source "
      "(scripts/setup web runs it), or set BALLPIT_BOX2D_SOURCE_DIR")
  endif()
  message(STATUS "Building Box2D for the browser from ${BALLPIT_BOX2D_SOURCE_DIR}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${BALLPIT_BOX2D_SOURCE_DIR} -B ${box2d_build}/build -G Ninja
      -D CMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -D CMAKE_BUILD_TYPE=Release
      -D CMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
      -D CMAKE_INSTALL_PREFIX=${BALLPIT_BOX2D_PREFIX}
      -D BOX2D_BUILD_UNIT_TESTS=OFF -D BOX2D_BUILD_TESTBED=OFF
    COMMAND_ERROR_IS_FATAL ANY
    OUTPUT_QUIET
  )
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${box2d_build}/build
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${box2d_build}/build
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${BALLPIT_BOX2D_PREFIX})

# The browser's window, input and GL: emscripten's GLFW over a WebGL 1 context, drawn by the
# shader backend alone, so no emulation of the fixed-function pipeline is linked.
add_library(ballpit_web_host INTERFACE)
add_library(ballpit::web_host ALIAS ballpit_web_host)
set_target_properties(ballpit_web_host PROPERTIES EXPORT_NAME web_host)
target_link_options(ballpit_web_host INTERFACE
  -sUSE_GLFW=3
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1
)
if(BALLPIT_INSTALL)
  install(TARGETS ballpit_web_host EXPORT ballpitTargets)
  # A web install carries the Box2D it was built with, for toys that find ballpit there.
  install(DIRECTORY ${BALLPIT_BOX2D_PREFIX}/ DESTINATION . COMPONENT development)
endif()

# Where the site goes: the sandbox as index.html, the examples under examples/.
set(BALLPIT_WEB_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH
  "The folder of the static site that the browser build makes")
include(${CMAKE_CURRENT_LIST_DIR}/BallpitWebPage.cmake)
