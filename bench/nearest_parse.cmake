korvo_bench(nearest_parse_bench ${CMAKE_CURRENT_LIST_DIR}/nearest_parse_bench.cpp)
# The long differential check (not a test, not run by CI).
add_executable(nearest_parse_check ${CMAKE_CURRENT_LIST_DIR}/nearest_parse_check.cpp)
target_link_libraries(nearest_parse_check PRIVATE korvo_static)
