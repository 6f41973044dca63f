# The library's side of the peer suite (bench/peers/run): a plain program on
# the shared object, as compiled code links it.
add_executable(peers_korvo ${CMAKE_CURRENT_LIST_DIR}/peers/peers_korvo.cpp)
target_link_libraries(peers_korvo PRIVATE korvo ${CMAKE_DL_LIBS})
