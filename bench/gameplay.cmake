# The aim line beside a naive one that sweeps with Bullet every step, and one physics step
# of a stage with every contact rule at work.
target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gameplay_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_gameplay twinorbs_bullet twinorbs_draw)
# The whole headless game for the frame of an aimed stage.
target_link_libraries(twinorbs_bench PRIVATE twinorbs_headless_game)
