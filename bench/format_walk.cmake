korvo_bench(format_walk_bench ${CMAKE_CURRENT_LIST_DIR}/format_walk_bench.cpp)
