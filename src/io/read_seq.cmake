# Sequential formatted READ on units.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/read_seq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_reader.cpp)
