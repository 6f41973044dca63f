# Tests of src/decimal (included from tests/CMakeLists.txt).
