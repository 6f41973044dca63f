# Tests of src/diag (included from tests/CMakeLists.txt).
