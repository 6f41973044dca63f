# korvo-format run on cases: its records, its edit lists and its reports.
# The cases of statements the library has gained (real output, input,
# units) are compiled in when the tool is.
get_property(korvo_tool_features GLOBAL PROPERTY KORVO_TOOL_FEATURES)
foreach(korvo_tool_test korvo_format korvo_format_read)
  korvo_test(tools_${korvo_tool_test}_test ${CMAKE_CURRENT_LIST_DIR}/${korvo_tool_test}_test.cpp)
  target_compile_definitions(tools_${korvo_tool_test}_test PRIVATE
    KORVO_FORMAT_TOOL="$<TARGET_FILE:korvo-format>")
  foreach(feature IN LISTS korvo_tool_features)
    target_compile_definitions(tools_${korvo_tool_test}_test PRIVATE KORVO_TOOL_${feature}=1)
  endforeach()
  add_dependencies(tools_${korvo_tool_test}_test korvo-format)
endforeach()
