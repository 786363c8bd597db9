# GoogleTest and GoogleMock for the browser build's tests, compiled from the source that
# Debian's libgtest-dev and libgmock-dev install; its own CMake names them as
# find_package(GTest) does for the desktop build (GTest::gtest_main, GTest::gmock_main).
set(BALLPIT_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's source, which the browser build's tests compile")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BALLPIT_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Only the tests run them, built without the release's optimisation (tests/CMakeLists.txt).
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE -O1)
endforeach()
