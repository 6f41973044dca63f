# The exported interface against the committed abidw dump.
add_test(NAME abi_unchanged
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/check_abi.sh ${PROJECT_SOURCE_DIR}/abi/libkorvo_x86_64.abi
          $<TARGET_FILE:korvo> ${PROJECT_SOURCE_DIR}/include)
set_tests_properties(abi_unchanged PROPERTIES SKIP_RETURN_CODE 77)
