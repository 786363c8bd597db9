# Builds the Debian package of BUILD_DIR into OUTPUT_DIR with CPack, expects it to be named
# EXPECTED, and fails on any lintian error.
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(
  COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(deb ${OUTPUT_DIR}/${EXPECTED})
if(NOT EXISTS ${deb})
  file(GLOB made ${OUTPUT_DIR}/*.deb)
  message(FATAL_ERROR "no ${EXPECTED}; CPack made: ${made}")
endif()
find_program(LINTIAN lintian REQUIRED)
execute_process(COMMAND ${LINTIAN} --fail-on error ${deb} COMMAND_ERROR_IS_FATAL ANY)
