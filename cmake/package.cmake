# The Debian package, built by CPack (scripts/package). Its dependencies come from two
# places: dpkg-shlibdeps reads the libraries the program and the web view module link, and
# the files the game opens itself at run time (the JVM, the font, the OpenGL libraries SDL
# loads and Mesa's software renderer behind them) are looked up with dpkg here, so each
# names the package that owns it on the machine that builds.
set(TWINORBS_MAINTAINER "Twin Orbs developers <games@twinorbs.example>" CACHE STRING
    "Maintainer field of the Debian package")

# The font's path has its one home in the code.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/platform/draw/font.h font_line REGEX "kPath = \"")
string(REGEX REPLACE ".*kPath = \"([^\"]+)\".*" "\\1" font_path "${font_line}")
set(opened_files "${JAVA_JVM_LIBRARY}" "${font_path}")
foreach(name libGL.so.1 libEGL.so.1 libGLX_mesa.so.0 libEGL_mesa.so.0 dri/swrast_dri.so)
  find_file(opened_${name} NAMES ${name} PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib NO_DEFAULT_PATH)
  list(APPEND opened_files "${opened_${name}}")
endforeach()

set(opened_packages)
foreach(file ${opened_files})
  execute_process(COMMAND dpkg-query --search ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "package: no Debian package owns ${file}, which the game opens at run time")
  endif()
  string(REGEX REPLACE "^([^:,]+).*" "\\1" owner "${owner}")
  list(APPEND opened_packages ${owner})
endforeach()
list(REMOVE_DUPLICATES opened_packages)
list(JOIN opened_packages ", " opened_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twinorbs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TWINORBS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D physics puzzle game: slingshot one ball into the other")
set(CPACK_PACKAGE_DESCRIPTION "Two balls rest near the middle of each of 100 stages. Drag from a ball and let go to
slingshot it; walls, bouncers, sticky pieces, speed zones, wind and deadly zones
change its flight. Make the two balls touch and they fuse: the stage is cleared.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${opened_depends}")
include(CPack)
