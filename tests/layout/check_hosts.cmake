# The hosts of an application (the window, the tests' driver, the benchmarks) build its frame
# pipeline and none of the pieces the pipeline owns. ROOT is the source tree. Fails naming every
# host that makes or holds a canvas, a frame gate, an input dispatch or a frame loop of its
# own, and every host that runs an application without building a FramePipeline.
cmake_minimum_required(VERSION 3.25)
file(GLOB benchmarks ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
set(hosts
  ${ROOT}/src/platform/app_window.cpp
  ${ROOT}/tests/reliability/sandbox_driver.h
  ${ROOT}/tests/reliability/sandbox_driver.cpp
  ${benchmarks})
# Where each of these builds the pipeline (the window builds it as it opens).
set(builders
  ${ROOT}/src/platform/app_window.cpp
  ${ROOT}/tests/reliability/sandbox_driver.h
  ${ROOT}/bench/scene.h)
set(pieces Canvas FrameGate InputDispatch FrameLoop)
set(name "[A-Za-z_][A-Za-z0-9_]*")

# `path`'s text without its line comments, and with ';' as ',' so that CMake keeps it whole.
function(read_code path out)
  file(READ ${path} text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REPLACE ";" "," text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(wrong "")
foreach(host ${hosts})
  read_code(${host} code)
  foreach(piece ${pieces})
    # Canvas(...) or Canvas{...}; `Canvas name(...)`, a variable or a member; a holder such as
    # unique_ptr<Canvas> or optional<Canvas>; new Canvas (and so for each piece).
    set(made "[^A-Za-z0-9_]${piece}[ \t]*[({]")
    set(declared "[^A-Za-z0-9_]${piece}[ \t]+${name}[ \t]*[({,=)]")
    set(held "<[ \t]*(platform::)?${piece}[ \t]*>")
    set(allocated "new[ \t]+(platform::)?${piece}[^A-Za-z0-9_]")
    string(REGEX MATCHALL "${made}|${declared}|${held}|${allocated}" found "${code}")
    foreach(match ${found})
      string(REGEX REPLACE "^[^A-Za-z<]+" "" match "${match}")
      file(RELATIVE_PATH file ${ROOT} ${host})
      string(APPEND wrong "  ${file} makes its own ${piece}: ${match}\n")
    endforeach()
  endforeach()
endforeach()
foreach(builder ${builders})
  read_code(${builder} code)
  if(NOT code MATCHES "FramePipeline(>[ \t]*\\(|[ \t]+${name}[ \t]*[({])")
    file(RELATIVE_PATH file ${ROOT} ${builder})
    string(APPEND wrong "  ${file} builds no FramePipeline\n")
  endif()
endforeach()

if(wrong STREQUAL "")
  message(STATUS "the window, the tests' driver and the benchmarks build the frame pipeline")
else()
  message(FATAL_ERROR "hosts that wire the frame pipeline's pieces themselves:\n${wrong}")
endif()
