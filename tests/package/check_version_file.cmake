# The installed version file in PREFIX refuses a version whose API may differ (another major
# one, or while the major is 0 another minor one): a project asking for ballpit REQUESTED must
# fail to configure.
set(project_dir ${BUILD_DIR}/source)
file(REMOVE_RECURSE ${BUILD_DIR})
file(WRITE ${project_dir}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(asks_for_ballpit LANGUAGES CXX)
find_package(ballpit ${REQUESTED} REQUIRED)
")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${project_dir} -B ${BUILD_DIR}/build -D CMAKE_PREFIX_PATH=${PREFIX}
    -D CMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(status EQUAL 0)
  message(FATAL_ERROR "find_package(ballpit ${REQUESTED}) was satisfied")
endif()
if(NOT errors MATCHES "compatible with requested version \"${REQUESTED}\"")
  message(FATAL_ERROR "find_package(ballpit ${REQUESTED}) failed for another reason:\n${errors}")
endif()
