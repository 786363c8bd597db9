# Builds for the browser with Debian's emscripten: ballpit itself (the web preset) and toys on
# a web install of it (docs/web.md):
#   cmake -B build/toy-web -D CMAKE_TOOLCHAIN_FILE=<this file> -D CMAKE_FIND_ROOT_PATH=<prefix>
# Emscripten's own toolchain file, and what emscripten needs on a machine whose Node is not
# Debian's: its linker runs Node's acorn module, which Debian's node-acorn keeps in a folder
# such a Node does not search, and Node 20 runs the linked programs (ctest's tests) only with
# its experimental fetch off.
if(DEFINED ENV{EMSCRIPTEN})
  set(BALLPIT_EMSCRIPTEN_DIR $ENV{EMSCRIPTEN})
else()
  set(BALLPIT_EMSCRIPTEN_DIR /usr/share/emscripten)
endif()
include(${BALLPIT_EMSCRIPTEN_DIR}/cmake/Modules/Platform/Emscripten.cmake)

find_path(BALLPIT_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(BALLPIT_NODE_MODULES)
  # For the links CMake tries while it configures, and for those of the build.
  set(ENV{NODE_PATH} ${BALLPIT_NODE_MODULES})
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${BALLPIT_NODE_MODULES})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${BALLPIT_NODE_MODULES})
endif()

find_program(BALLPIT_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
if(BALLPIT_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BALLPIT_NODE} --no-experimental-fetch)
endif()
