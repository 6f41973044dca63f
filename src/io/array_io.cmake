target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/array_io.cpp)
