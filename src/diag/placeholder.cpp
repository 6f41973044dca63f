// Stand-in for the reporting entry points until they land.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "korvo/diag.h"

extern "C" void __TAVf2003_crash(const char *format, ...) {
    char text[10000];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::fprintf(stderr, "Runtime Error: %s\n", text);
    std::abort();
}
