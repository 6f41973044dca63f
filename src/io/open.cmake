# OPEN: specifiers, keyword tables, the opening of files, file names, scratch
# files, preconnection.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_keywords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scratch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preconnect.cpp)
