target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/read_field.cpp)
