// The reporting entry points: run-time error reports with the prefix and the
// source position, messages without them, and messages into a character
// variable.
#include "diag/report.h"

#include <cstdarg>
#include <ctime>

#include "diag/message.h"
#include "diag/terminate.h"
#include "korvo/diag.h"

extern "C" {
FILE *__TAVf2003_runtime_error_file = nullptr;
}

namespace korvo::diag {

std::atomic<uint32_t> threadlock{0};

FILE *error_stream() {
    FILE *stream = __TAVf2003_runtime_error_file;
    return stream != nullptr ? stream : stderr;
}

bool pass_gate() {
    if (threadlock.fetch_add(1, std::memory_order_relaxed) == 0) return false;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
    return true;
}

namespace {

// The start of a report: the gate, the prefix of the language set, and the
// position when a file name is known ("file, line n: ", or "file:" for line 0).
void begin_report(const char *file, int32_t line) {
    pass_gate();
    FILE *out = error_stream();
    std::fputs(current_prefix(), out);
    if (file == nullptr) return;
    if (line != 0)
        std::fprintf(out, "%s, line %d: ", file, line);
    else
        std::fprintf(out, "%s:", file);
}

void write_line(int32_t number, va_list args) { rt_message_core(error_stream(), nullptr, number, args, 0); }

void write_into(char *buffer, int64_t length, int32_t number, va_list args) {
    message_sink sink{buffer, length, 0};
    rt_message_core(nullptr, &sink, number, args, 0);
}

}  // namespace
}  // namespace korvo::diag

using namespace korvo::diag;

extern "C" {

void __TAVf2003_rterr(const char *file, int32_t line, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    begin_report(file, line);
    write_line(number, args);
    va_end(args);
    rt_abort();
}

void __TAVf2003_rterr1(const char *file, int32_t line, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    begin_report(file, line);
    write_line(number, args);
    va_end(args);
}

void __TAVf2003_rterr1v(const char *file, int32_t line, int32_t number, va_list args) {
    begin_report(file, line);
    write_line(number, args);
}

void __TAVf2003_rtcrash(int32_t number, ...) {
    va_list args;
    va_start(args, number);
    begin_report(nullptr, 0);
    write_line(number, args);
    va_end(args);
    rt_abort();
}

void __TAVf2003_rtcrash2(int32_t number, ...) {
    va_list args;
    va_start(args, number);
    write_line(number, args);
    va_end(args);
    rt_abort();
}

void __TAVf2003_crash(const char *format, ...) {
    // A fixed buffer on the stack: this must work with every pool exhausted.
    char text[10000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    __TAVf2003_rtcrash(0, text);
}

void __TAVf2003_rtmsg_start(void) { begin_report(nullptr, 0); }

void __TAVf2003_rtmsg(int32_t number, ...) {
    va_list args;
    va_start(args, number);
    write_line(number, args);
    va_end(args);
}

void __TAVf2003_rtmsg_nocrlf(int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(error_stream(), nullptr, number, args, 1);
    va_end(args);
}

void __TAVf2003_rtmsg_file_nocrlf(FILE *stream, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(stream, nullptr, number, args, 1);
    va_end(args);
}

void __TAVf2003_rtstring(char *buffer, int64_t length, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    write_into(buffer, length, number, args);
    va_end(args);
}

void __TAVf2003_rtstringv(char *buffer, int64_t length, int32_t number, va_list args) {
    write_into(buffer, length, number, args);
}

}  // extern "C"
