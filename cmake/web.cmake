# The browser build's libraries, as scripts/web leaves them under TWINORBS_WEB_DEPS: SDL2,
# Bullet and SQLite built for WebAssembly, and the header-only libraries copied from their
# Debian packages (the machine's /usr/include must never reach emcc).
set(TWINORBS_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "scripts/web's libraries for the browser")
set(web_lib "${TWINORBS_WEB_DEPS}/lib")
set(web_include "${TWINORBS_WEB_DEPS}/include")
foreach(lib "${web_lib}/libSDL2.a" "${web_lib}/libBulletDynamics.a" "${web_lib}/libsqlite3.a" "${web_include}/nlohmann/json.hpp")
  if(NOT EXISTS "${lib}")
    message(FATAL_ERROR "${lib} is missing: scripts/web builds the browser's libraries")
  endif()
endforeach()

# Every object is built for threads (the simulated ad networks deliver on a thread of their
# own) and with C++ exceptions (the JSON reader reports a bad file by one).
add_compile_options(-pthread -fexceptions)
# What the browser's C++ library lacks (cmake/web/include/coroutine says why).
include_directories(SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web/include")
add_link_options(-pthread -fexceptions)

function(web_import name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${web_include}"
    INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
  foreach(lib ${ARG_LIBS})
    set_property(TARGET ${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${web_lib}/lib${lib}.a")
  endforeach()
endfunction()

web_import(nlohmann_json::nlohmann_json)
web_import(CLI11::CLI11)
web_import(SQLite::SQLite3 LIBS sqlite3)
web_import(Threads::Threads)
web_import(web_sdl2 LIBS SDL2)
target_include_directories(web_sdl2 INTERFACE "${web_include}/SDL2")
web_import(web_bullet LIBS BulletDynamics BulletCollision LinearMath)
target_include_directories(web_bullet INTERFACE "${web_include}/bullet")

# What the browser's C library leaves out and the engine still names.
add_library(web_libc STATIC "${CMAKE_CURRENT_LIST_DIR}/web/posix_spawn.c")

# Debian's stb is a shared library on the desktop; here its implementations are compiled in.
add_library(stb STATIC "${CMAKE_CURRENT_LIST_DIR}/web/stb.c")
target_include_directories(stb SYSTEM PUBLIC "${web_include}")

# Where the page and its files go; scripts/web serve serves this folder.
set(TWINORBS_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and its files go")
