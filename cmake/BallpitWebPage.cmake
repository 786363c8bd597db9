# ballpit_web_page(<target> [NAME <name>] [TITLE <title>] [ENDED <text>] [LINKS <html>]
#                  [FILES <path>...])
#
# Makes the program <target>, built with emscripten, a web page: <name>.html beside the
# <name>.js and <name>.wasm it loads, in the target's runtime output folder (the current
# binary folder unless RUNTIME_OUTPUT_DIRECTORY or CMAKE_RUNTIME_OUTPUT_DIRECTORY says
# otherwise). The three files (four with FILES) are the whole page: they work from any static
# web host.
#   NAME   the file names, <target> by default
#   TITLE  the page's title, <target> by default
#   ENDED  what the page says below the canvas once the program has ended (Escape ends it,
#          as on the desktop): by default "<title> has ended. Reload the page to start it
#          again."
#   LINKS  HTML put below the canvas, as a list of links to other pages, say
#   FILES  files or folders the program opens (images, say), relative to the current source
#          folder or absolute: packed into <name>.data, a fourth file of the page that it loads
#          before the program starts. Each is found in the page's working folder under its
#          own name, a folder with what it holds, so that Image::load("crate.png") finds
#          crate.png there as it does beside a desktop program started in that folder.
include_guard(GLOBAL)
set(BALLPIT_WEB_PAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/web-page.html.in)

function(ballpit_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;TITLE;ENDED;LINKS" "FILES")
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_TITLE)
    set(arg_TITLE ${target})
  endif()
  if(NOT arg_ENDED)
    set(arg_ENDED "${arg_TITLE} has ended. Reload the page to start it again.")
  endif()
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME} SUFFIX .js)
  # A page, not a Node module.
  target_link_options(${target} PRIVATE -sENVIRONMENT=web)
  foreach(file IN LISTS arg_FILES)
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "ballpit_web_page(${target}): no file or folder ${path}")
    endif()
    get_filename_component(packed ${path} NAME)
    # The packager takes "@" as the separator of where a file goes: doubled, it is an "@".
    string(REPLACE "@" "@@" from "${path}")
    string(REPLACE "@" "@@" packed "${packed}")
    target_link_options(${target} PRIVATE "SHELL:--preload-file \"${from}@/${packed}\"")
    # Linked again when a packed file changes (a folder's contents are not watched).
    if(NOT IS_DIRECTORY ${path})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${path})
    endif()
  endforeach()

  set(PAGE_TITLE ${arg_TITLE})
  set(PAGE_ENDED ${arg_ENDED})
  set(PAGE_LINKS ${arg_LINKS})
  set(PAGE_SCRIPT ${arg_NAME}.js)
  configure_file(${BALLPIT_WEB_PAGE_TEMPLATE} ${folder}/${arg_NAME}.html @ONLY)
endfunction()
