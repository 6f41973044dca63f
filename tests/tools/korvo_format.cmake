# korvo-format run on cases: its records, its edit lists and its reports,
# and its READ statements over standard input, files and units.
foreach(korvo_tool_test korvo_format korvo_format_read)
  korvo_test(tools_${korvo_tool_test}_test ${CMAKE_CURRENT_LIST_DIR}/${korvo_tool_test}_test.cpp)
  target_compile_definitions(tools_${korvo_tool_test}_test PRIVATE
    KORVO_FORMAT_TOOL="$<TARGET_FILE:korvo-format>")
  add_dependencies(tools_${korvo_tool_test}_test korvo-format)
endforeach()

# The examples of the manual page print what the page says.
add_test(NAME korvo_format_man_examples
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/check_man_examples.sh $<TARGET_FILE:korvo-format>
          ${PROJECT_SOURCE_DIR}/docs/korvo-format.1)
