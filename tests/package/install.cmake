# cmake --install BUILD_DIR into a fresh PREFIX, which must then hold exactly the files of both
# components, the program in GAMESDIR (the build's BALLPIT_INSTALL_GAMESDIR).
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
ballpit_check_components("the install into ${PREFIX}" ${PREFIX} "program;development" ${DOCS})
