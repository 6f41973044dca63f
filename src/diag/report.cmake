# Run-time error reports, messages without prefix, and termination.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminate.cpp)
