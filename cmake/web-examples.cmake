# The examples as pages of the site, built as a user builds a toy for the browser (docs/web.md):
# against an install of this build, here staged in the build tree, through find_package and
# ballpit_web_page.
include(ExternalProject)

set(stage ${PROJECT_BINARY_DIR}/web-install)
add_custom_target(ballpit_web_stage
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
  DEPENDS ballpit_platform_base ballpit_platform_draw ballpit_platform ballpit_physics
    ballpit_testing
  COMMENT "Installing the libraries for the examples' pages"
  VERBATIM
)
ExternalProject_Add(ballpit_web_examples
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/examples
  BINARY_DIR ${PROJECT_BINARY_DIR}/examples
  CMAKE_ARGS
    -G Ninja
    -D CMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -D CMAKE_FIND_ROOT_PATH=${stage}
    -D CMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -D CMAKE_RUNTIME_OUTPUT_DIRECTORY=${BALLPIT_WEB_SITE_DIR}/examples
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS ballpit_web_stage
)
