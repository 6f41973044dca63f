# The message catalogue, the language setting and message expansion.
#
# The texts live in messages.en.txt and messages.ja.txt (UTF-8); gen_catalogue
# turns them into the tables, the Japanese ones in Shift_JIS.
add_executable(gen_catalogue ${CMAKE_CURRENT_LIST_DIR}/gen/gen_catalogue.cpp)
set(korvo_catalogue_source ${CMAKE_CURRENT_BINARY_DIR}/diag/catalogue_tables.cpp)
add_custom_command(
  OUTPUT ${korvo_catalogue_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/diag
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:gen_catalogue>
          ${CMAKE_CURRENT_LIST_DIR}/messages.en.txt
          ${CMAKE_CURRENT_LIST_DIR}/messages.ja.txt
          ${korvo_catalogue_source}
  DEPENDS gen_catalogue
          ${CMAKE_CURRENT_LIST_DIR}/messages.en.txt
          ${CMAKE_CURRENT_LIST_DIR}/messages.ja.txt
  COMMENT "Generating the message tables"
  VERBATIM)
target_sources(korvo_objs PRIVATE
  ${korvo_catalogue_source}
  ${CMAKE_CURRENT_LIST_DIR}/message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/insertion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/insertion_real.cpp)
