korvo_bench(nearest_digits_bench ${CMAKE_CURRENT_LIST_DIR}/nearest_digits_bench.cpp)
# The long differential check (not a test, not run by CI).
add_executable(nearest_digits_check ${CMAKE_CURRENT_LIST_DIR}/nearest_digits_check.cpp)
target_link_libraries(nearest_digits_check PRIVATE korvo_static)
