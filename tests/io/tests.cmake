# Tests of src/io (included from tests/CMakeLists.txt).
