# Attempts per second of the stage tool's search, on one core and on all of them.
# The search forks a copy of its process for every attempt, and a fork costs more the more
# libraries the process maps: so these run in a program of their own that maps what the
# stage tool maps, not in twinorbs_bench, which also links the renderer.
add_executable(twinorbs_stagetool_bench ${CMAKE_CURRENT_LIST_DIR}/stagetool_bench.cpp)
target_link_libraries(twinorbs_stagetool_bench PRIVATE twinorbs_stagetool benchmark::benchmark
  benchmark::benchmark_main twinorbs_warnings)
target_include_directories(twinorbs_stagetool_bench PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(twinorbs_stagetool_bench PRIVATE TWINORBS_ASSET_DIR="${TWINORBS_ASSET_DIR}")
