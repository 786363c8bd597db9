# Builds the Debian packages of BUILD_DIR into OUTPUT_DIR with CPack, and fails unless they are
# exactly ballpit and libballpit-dev, at VERSION for ARCH.
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(
  COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB made RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*.deb)
list(SORT made)
set(expected ballpit_${VERSION}_${ARCH}.deb libballpit-dev_${VERSION}_${ARCH}.deb)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "expected ${expected}; CPack made: ${made}")
endif()
