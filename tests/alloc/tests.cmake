# Tests of src/alloc (included from tests/CMakeLists.txt).
