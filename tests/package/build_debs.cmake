# The Debian packages as a packager builds them: the lean release in BUILD_DIR configured
# again with the program in games (the packages keep it in /usr/games) and with the docs if
# DOCS, built (which makes only what the docs add, the code being compiled already), and
# packaged with CPack into OUTPUT_DIR. Fails unless CPack made exactly ballpit and
# libballpit-dev, at VERSION for ARCH.
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} --no-warn-unused-cli
    -D BALLPIT_BUILD_DOCS=${DOCS} -D BALLPIT_INSTALL_GAMESDIR=games
    -D CMAKE_DISABLE_FIND_PACKAGE_Doxygen=OFF
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB made RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*.deb)
list(SORT made)
set(expected ballpit_${VERSION}_${ARCH}.deb libballpit-dev_${VERSION}_${ARCH}.deb)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "expected ${expected}; CPack made: ${made}")
endif()
