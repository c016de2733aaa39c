# twinorbs_library(NAME SOURCES... [LIBS ...]): a static library of our own code, with the
# project's warnings and src/ on the include path.
function(twinorbs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE twinorbs_warnings)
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
