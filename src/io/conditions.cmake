# Raising I/O conditions.
target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/conditions.cpp)
