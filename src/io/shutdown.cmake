# Ending statements and the I/O shutdown.
target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shutdown.cpp)
