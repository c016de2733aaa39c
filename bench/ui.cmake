# The UI's share of a frame on a canvas as large as the stage select screen.
target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_ui)
