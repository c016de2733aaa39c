# Attempts per second of the stage tool's search, on one core and on all of them.
target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stagetool_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_stagetool)
target_compile_definitions(twinorbs_bench PRIVATE TWINORBS_ASSET_DIR="${TWINORBS_ASSET_DIR}")
