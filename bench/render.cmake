target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_sdl)
