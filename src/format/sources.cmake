# Sources of this folder (included from src/CMakeLists.txt).
