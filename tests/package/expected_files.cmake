# What each install component holds, as paths relative to the prefix, and a check of a tree of
# files against it. Used with SOURCE_DIR (the checkout), LIBDIR, GAMESDIR (where the program
# is) and BUILD_TYPE of the build that installed them.

# The files of COMPONENT (program or development), with the man page if DOCS. The API
# reference's pages are not listed one by one: with DOCS, any file under html/ belongs to the
# development component, and its index.html is listed.
function(ballpit_expected_files component docs result)
  set(files)
  if(component STREQUAL "program")
    list(APPEND files
      ${GAMESDIR}/ballpit
      share/applications/ballpit.desktop
      share/metainfo/org.example.ballpit.metainfo.xml
      share/doc/ballpit/copyright
      share/doc/ballpit/changelog.gz)
    set(icon_dir ${SOURCE_DIR}/packaging/icons)
    file(GLOB icons RELATIVE ${icon_dir} ${icon_dir}/*/ballpit.png)
    foreach(icon ${icons})
      get_filename_component(size ${icon} DIRECTORY)
      list(APPEND files share/icons/hicolor/${size}/apps/ballpit.png)
    endforeach()
    if(docs)
      list(APPEND files share/man/man6/ballpit.6.gz)
    endif()
  elseif(component STREQUAL "development")
    file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/include/ballpit/*.h)
    string(TOLOWER "${BUILD_TYPE}" config)
    if(config STREQUAL "")
      set(config noconfig)
    endif()
    list(APPEND files ${headers}
      include/ballpit/version.h
      ${LIBDIR}/libballpit_platform_base.a
      ${LIBDIR}/libballpit_platform_draw.a
      ${LIBDIR}/libballpit_platform.a
      ${LIBDIR}/libballpit_physics.a
      ${LIBDIR}/libballpit_testing.a
      ${LIBDIR}/cmake/ballpit/ballpitConfig.cmake
      ${LIBDIR}/cmake/ballpit/ballpitConfigVersion.cmake
      ${LIBDIR}/cmake/ballpit/ballpitTargets.cmake
      ${LIBDIR}/cmake/ballpit/ballpitTargets-${config}.cmake
      ${LIBDIR}/pkgconfig/ballpit.pc
      share/doc/ballpit/examples/CMakeLists.txt
      share/doc/ballpit/examples/falling_ring.cpp
      share/doc/ballpit/examples/chain_bridge.cpp
      share/doc/ballpit/examples/drag_toy.cpp
      share/doc/ballpit/examples/newtons_cradle.cpp
      share/doc/ballpit/examples/hill_car.cpp
      share/doc/ballpit/examples/plinko.cpp
      share/doc/ballpit/examples/wrecking.cpp
      share/doc/ballpit/examples/crates.cpp
      share/doc/ballpit/examples/crate.png
      share/doc/ballpit/examples/face.png
      share/doc/libballpit-dev/copyright
      share/doc/libballpit-dev/changelog.gz)
    if(docs)
      list(APPEND files share/doc/ballpit/html/index.html)
    endif()
  else()
    message(FATAL_ERROR "no component ${component}")
  endif()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# Fails unless the files under DIR, as paths relative to it, are exactly EXPECTED, apart from
# any that match the regular expression ALSO_ALLOWED.
function(ballpit_check_files label dir expected also_allowed)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  set(unexpected ${found})
  list(REMOVE_ITEM unexpected ${expected})
  if(NOT also_allowed STREQUAL "")
    list(FILTER unexpected EXCLUDE REGEX "${also_allowed}")
  endif()
  if(missing OR unexpected)
    list(JOIN missing "\n  " missing)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "${label}:\nmissing:\n  ${missing}\nnot expected:\n  ${unexpected}")
  endif()
endfunction()

# Fails unless DIR holds exactly the files of COMPONENTS, with the man page and the API
# reference's pages if DOCS.
function(ballpit_check_components label dir components docs)
  set(expected)
  set(also_allowed "")
  foreach(component ${components})
    ballpit_expected_files(${component} ${docs} files)
    list(APPEND expected ${files})
    if(docs AND component STREQUAL "development")
      set(also_allowed "^share/doc/ballpit/html/")
    endif()
  endforeach()
  ballpit_check_files("${label}" ${dir} "${expected}" "${also_allowed}")
endfunction()
