korvo_bench(nearest_digits_bench ${CMAKE_CURRENT_LIST_DIR}/nearest_digits_bench.cpp)
