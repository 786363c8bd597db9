# Read by cpack for each generator: a Debian package keeps the program in /usr/games, so it is
# made only from a build configured with BALLPIT_INSTALL_GAMESDIR=games.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_BALLPIT_PROGRAM_DIR STREQUAL "games")
  message(FATAL_ERROR "The Debian packages keep the program in /usr/games, and this build "
    "installs it in ${CPACK_BALLPIT_PROGRAM_DIR}: configure the packages' build with "
    "-D BALLPIT_INSTALL_GAMESDIR=games")
endif()
