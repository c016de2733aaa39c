# The bench binary counts its heap allocations (operator new and Bullet's allocator), so
# benchmarks can report and hold them to zero.
target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/allocation_counter.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_bullet)
