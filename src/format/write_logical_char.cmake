target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/write_logical_char.cpp)
