korvo_test(catalogue_test ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp)

# The table generator stops the build on a Japanese text that Shift_JIS
# cannot hold and on a table with a message missing.
set(catalogue_inputs ${CMAKE_CURRENT_BINARY_DIR}/catalogue_inputs)
file(READ ${PROJECT_SOURCE_DIR}/src/diag/messages.ja.txt japanese_texts)
string(REPLACE "This is the last runtime error in Japanese." "café" unencodable "${japanese_texts}")
file(WRITE ${catalogue_inputs}/unencodable.ja.txt "${unencodable}")
string(REGEX REPLACE "\n543\t[^\n]*" "" missing "${japanese_texts}")
file(WRITE ${catalogue_inputs}/missing.ja.txt "${missing}")
foreach(fault IN ITEMS unencodable missing)
  add_test(NAME catalogue_generator_refuses_${fault}
    COMMAND gen_catalogue ${PROJECT_SOURCE_DIR}/src/diag/messages.en.txt
            ${catalogue_inputs}/${fault}.ja.txt ${catalogue_inputs}/${fault}.cpp)
endforeach()
set_tests_properties(catalogue_generator_refuses_unencodable PROPERTIES
  PASS_REGULAR_EXPRESSION "message 543: cannot be written in Shift_JIS")
set_tests_properties(catalogue_generator_refuses_missing PROPERTIES
  PASS_REGULAR_EXPRESSION "message 543 is missing")
