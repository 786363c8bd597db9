# Builds the project in PARENT_DIR, which adds the ballpit checkout SOURCE_DIR with
# add_subdirectory, into BUILD_DIR, and runs its physics-only program (the test checks its
# output). The parent gets ballpit's libraries and nothing else: its default build makes
# neither the program, nor the docs, nor the icon tool; it has no test, package or install
# of ballpit's; and ballpit's targets alone give the program its C++ standard.
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${PARENT_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    --no-warn-unused-cli
    -D CMAKE_CXX_COMPILER=${CXX} -D CMAKE_EXPORT_COMPILE_COMMANDS=ON
    -D BALLPIT_SOURCE_DIR=${SOURCE_DIR} -D PHYSICS_ONLY_SOURCE=${PHYSICS_ONLY_SOURCE}
    -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON -D CMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -D CMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON -D CMAKE_DISABLE_FIND_PACKAGE_PNG=ON
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(ballpit ${BUILD_DIR}/ballpit)
foreach(unwanted ballpit src/sandbox/libballpit_sandbox.a docs tools tests bench
    packaging/ballpit.6.gz)
  if(EXISTS ${ballpit}/${unwanted})
    message(FATAL_ERROR "the parent's default build made ballpit's ${unwanted}")
  endif()
endforeach()
foreach(library platform/libballpit_platform_base.a platform/libballpit_platform_draw.a
    platform/libballpit_platform.a physics/libballpit_physics.a testing/libballpit_testing.a)
  if(NOT EXISTS ${ballpit}/src/${library})
    message(FATAL_ERROR "the parent's default build did not make ballpit's src/${library}")
  endif()
endforeach()
if(EXISTS ${BUILD_DIR}/CPackConfig.cmake)
  message(FATAL_ERROR "ballpit set up packaging in the parent")
endif()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --show-only=json-v1
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(JSON tests LENGTH "${listing}" tests)
if(NOT tests EQUAL 1)
  message(FATAL_ERROR "the parent has ${tests} tests, not only its own one")
endif()

file(READ ${BUILD_DIR}/compile_commands.json commands)
if(NOT commands MATCHES "-std=[a-z+]*20[^\n]*physics_only.cpp")
  message(FATAL_ERROR "the program is not compiled as C++20 through ballpit's targets")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
if(NOT installed STREQUAL "bin/physics_only")
  message(FATAL_ERROR "the parent's install holds more than its own program: ${installed}")
endif()

execute_process(COMMAND ${BUILD_DIR}/physics_only COMMAND_ERROR_IS_FATAL ANY)
