target_sources(twinorbs_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jni_bench.cpp)
target_link_libraries(twinorbs_bench PRIVATE twinorbs_jni)
