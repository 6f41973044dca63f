# Tests of src/format (included from tests/CMakeLists.txt).
