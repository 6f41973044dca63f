korvo_bench(freal_bench ${CMAKE_CURRENT_LIST_DIR}/freal_bench.cpp)
