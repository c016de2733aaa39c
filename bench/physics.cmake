# The Bullet baseline of the sphere-cast benchmark is shared with the geometry tests.
target_sources(twinorbs_bench PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/bullet/bullet_sweep.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_bullet)
