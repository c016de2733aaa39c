# Start-up and memory of the real game: these benchmarks run the game binary itself.
target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/game_process_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE nlohmann_json::nlohmann_json)
add_dependencies(twinorbs_bench twinorbs)
target_compile_definitions(twinorbs_bench PRIVATE TWINORBS_GAME_BINARY="$<TARGET_FILE:twinorbs>"
                                                  TWINORBS_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
