// Comparison of a Fortran character value with a keyword: case-insensitive,
// trailing blanks of the value ignored, leading blanks significant.
#include <cstring>

#include "korvo/format.h"

extern "C" int32_t __TAVf2003_str_eq_keyw(const char *value, int64_t value_len, const char *keyword) {
    const int64_t k = static_cast<int64_t>(std::strlen(keyword));
    if (k > value_len) return 0;
    for (int64_t i = 0; i < k; ++i) {
        char c = value[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i]) return 0;
    }
    for (int64_t i = k; i < value_len; ++i)
        if (value[i] != ' ') return 0;
    return 1;
}
