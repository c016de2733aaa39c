# twinorbs_library(NAME SOURCES... [LIBS ...] [EXPORTS ...]): a static library of our own
# code, with the project's warnings. LIBS are what its sources use; EXPORTS are the
# libraries whose types its own headers show, which its users then get as well. Headers are
# included by their path under src/ ("gameplay/Landmark.h"); which folder may include
# which is checked by scripts/check-layers, not by include paths.
function(twinorbs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;EXPORTS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_EXPORTS} PRIVATE ${ARG_LIBS} twinorbs_warnings)
endfunction()

# twinorbs_interface(NAME [EXPORTS ...]): a platform kind whose headers need no code of their
# own. Game code links it; the program that runs the game links a backend that implements it.
function(twinorbs_interface name)
  cmake_parse_arguments(ARG "" "" "EXPORTS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} INTERFACE ${ARG_EXPORTS})
endfunction()

# twinorbs_test(NAME SOURCES... [LIBS ...]): a gtest program whose tests ctest lists one by
# one. Tests run from the build folder; they find assets through TWINORBS_ASSET_DIR.
function(twinorbs_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main twinorbs_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TWINORBS_ASSET_DIR="${TWINORBS_ASSET_DIR}"
    TWINORBS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
