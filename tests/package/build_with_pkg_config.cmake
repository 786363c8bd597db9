# Compiles SOURCE into BUILD_DIR/NAME with CXX and exactly the flags of a plain
# `pkg-config --cflags --libs ballpit` for the install in PREFIX, with no -std flag of its
# own, and runs the program if RUN is on.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB_RECURSE pc_files ${PREFIX}/ballpit.pc)
list(LENGTH pc_files found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "expected one ballpit.pc under ${PREFIX}, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ballpit
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(MAKE_DIRECTORY ${BUILD_DIR})
execute_process(COMMAND ${CXX} ${SOURCE} ${flags} -o ${BUILD_DIR}/${NAME}
  COMMAND_ERROR_IS_FATAL ANY)
if(RUN)
  execute_process(COMMAND ${BUILD_DIR}/${NAME} COMMAND_ERROR_IS_FATAL ANY)
endif()
