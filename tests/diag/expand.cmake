korvo_test(expand_test ${CMAKE_CURRENT_LIST_DIR}/expand_test.cpp)

# The character writer of `$G` stays private to its source: no global symbol
# of that name exists in the diagnostics namespace.
add_test(NAME diag_put_character_is_private
  COMMAND sh -c "! nm -C --defined-only \"$1\" | grep 'diag::.*put_character' | grep -q ' [A-Z] '" sh
          $<TARGET_FILE:korvo_static>)
