# Which files land in which Debian package, and the packages' fields: DEB_DIR holds
# ballpit_VERSION_ARCH.deb and libballpit-dev_VERSION_ARCH.deb, built with DOCS on or off.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)
find_program(DPKG_DEB dpkg-deb REQUIRED)
# The program where Debian places games: /usr/games/ballpit.
set(GAMESDIR games)

function(deb_field deb field result)
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} ${field}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(expect_depends deb package)
  deb_field(${deb} Depends depends)
  if(NOT depends MATCHES "(^|, )${package}( |,|$)")
    message(FATAL_ERROR "${deb} does not depend on ${package}: ${depends}")
  endif()
endfunction()

set(program_deb ${DEB_DIR}/ballpit_${VERSION}_${ARCH}.deb)
set(development_deb ${DEB_DIR}/libballpit-dev_${VERSION}_${ARCH}.deb)
foreach(component program development)
  set(tree ${DEB_DIR}/contents/${component})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${DPKG_DEB} --extract ${${component}_deb} ${tree}
    COMMAND_ERROR_IS_FATAL ANY)
  ballpit_check_components(${${component}_deb} ${tree}/usr ${component} ${DOCS})
endforeach()

# The section follows the desktop entry's main category, as Debian names it.
file(READ ${SOURCE_DIR}/packaging/ballpit.desktop desktop_entry)
deb_field(${program_deb} Section section)
if(NOT desktop_entry MATCHES "\nCategories=Game;" OR NOT section STREQUAL "games")
  message(FATAL_ERROR
    "section ${section}: the desktop entry's main category must be Game, the section games")
endif()
deb_field(${development_deb} Section section)
if(NOT section STREQUAL "libdevel")
  message(FATAL_ERROR "libballpit-dev is in section ${section}, not libdevel")
endif()

# The program's libraries, as dpkg-shlibdeps found them; the static libraries' users link
# Box2D, GLFW and OpenGL themselves.
expect_depends(${program_deb} libglfw3)
expect_depends(${program_deb} libbox2d2)
foreach(package libbox2d-dev libglfw3-dev libgl-dev)
  expect_depends(${development_deb} ${package})
endforeach()
