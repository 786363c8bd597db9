# A release of SOURCE_DIR configured, built and installed with the tests, the benchmarks and the
# docs switched off, as a packager of the program alone would: GoogleTest, Google Benchmark,
# Doxygen and libpng are made unfindable, and no tool of the developer's (help2man, the
# metadata validators) may be looked for. The install must hold the program and the libraries
# with their development files, and nothing made by the tools left out.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)
file(REMOVE_RECURSE ${BUILD_DIR} ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    --no-warn-unused-cli
    -D CMAKE_CXX_COMPILER=${CXX} -D CMAKE_BUILD_TYPE=Release
    -D BUILD_TESTING=OFF -D BALLPIT_BUILD_BENCHMARKS=OFF -D BALLPIT_BUILD_DOCS=OFF
    -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON -D CMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -D CMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON -D CMAKE_DISABLE_FIND_PACKAGE_PNG=ON
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Whatever find_package or find_program looked for is in the cache, found or not: under its
# own name, or as a path in the value of another entry.
set(names "DOXYGEN|HELP2MAN|DESKTOP_FILE_VALIDATE|APPSTREAMCLI|LINTIAN|PNG|GTest|benchmark")
set(tools "doxygen|help2man|desktop-file-validate|appstreamcli|lintian|png|gtest|gmock|benchmark")
file(STRINGS ${BUILD_DIR}/CMakeCache.txt searched REGEX "^(${names})[A-Za-z_]*:")
file(STRINGS ${BUILD_DIR}/CMakeCache.txt pointing REGEX "^[A-Za-z_][^=]*=.*(${tools})")
if(searched OR pointing)
  message(FATAL_ERROR "the lean configure looked for developer tools:\n${searched}\n${pointing}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(left_out tools docs tests bench)
  if(EXISTS ${BUILD_DIR}/${left_out})
    message(FATAL_ERROR "the lean build has a ${left_out} folder")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(BUILD_TYPE Release)
# Configured with the defaults: the program where a plain install puts it.
set(GAMESDIR bin)
ballpit_check_components("the lean install" ${PREFIX} "program;development" OFF)
