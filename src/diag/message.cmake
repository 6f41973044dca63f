# The message catalogue, the language setting and message expansion.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message.cpp)
