# CLOSE, ENDFILE, truncation and partial records.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/close.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endfile.cpp)
