# korvo-format run on cases: its records, its edit lists and its reports.
korvo_test(tools_korvo_format_test ${CMAKE_CURRENT_LIST_DIR}/korvo_format_test.cpp)
target_compile_definitions(tools_korvo_format_test PRIVATE
  KORVO_FORMAT_TOOL="$<TARGET_FILE:korvo-format>")
add_dependencies(tools_korvo_format_test korvo-format)
