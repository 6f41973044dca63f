korvo_bench(alloc_bench ${CMAKE_CURRENT_LIST_DIR}/alloc_bench.cpp)
