// Stand-in for the reporting entry points until they land: the message is
// named by its number only.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "korvo/diag.h"

extern "C" {

void __TAVf2003_crash(const char *format, ...) {
    char text[10000];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::fprintf(stderr, "Runtime Error: %s\n", text);
    std::abort();
}

void __TAVf2003_rterr1(const char *file, int32_t line, int32_t number, ...) {
    std::fprintf(stderr, "Runtime Error: %s, line %d: message %d\n", file ? file : "?", line, number);
}

void __TAVf2003_rterr(const char *file, int32_t line, int32_t number, ...) {
    __TAVf2003_rterr1(file, line, number);
    std::abort();
}

void __TAVf2003_rtcrash(int32_t number, ...) {
    std::fprintf(stderr, "Runtime Error: message %d\n", number);
    std::abort();
}
}
