# Sequential formatted WRITE on units, this library's extension.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/write_seq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_record.cpp)
