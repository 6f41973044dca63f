// Helpers of the reporting tests: capturing what goes to the runtime error
// file, and death-test patterns that match one exact text.
#ifndef KORVO_TESTS_DIAG_REPORT_SUPPORT_H
#define KORVO_TESTS_DIAG_REPORT_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvo/diag.h"

namespace korvo::test {

// Points the runtime error file at a memory stream for its lifetime.
class captured_reports {
  public:
    captured_reports() : stream_(open_memstream(&data_, &size_)), saved_(__TAVf2003_runtime_error_file) {
        __TAVf2003_runtime_error_file = stream_;
    }
    ~captured_reports() {
        __TAVf2003_runtime_error_file = saved_;
        std::fclose(stream_);
        std::free(data_);
    }
    captured_reports(const captured_reports &) = delete;
    captured_reports &operator=(const captured_reports &) = delete;

    FILE *stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return {data_, size_};
    }

  private:
    char *data_ = nullptr;
    size_t size_ = 0;
    FILE *stream_;
    FILE *saved_;
};

// A pattern that matches `text` and nothing else: the whole standard error
// output of a death test.  Bytes are matched one by one (the C locale), so
// Shift_JIS texts work too.
inline std::string exactly(std::string_view text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

}  // namespace korvo::test

#endif  // KORVO_TESTS_DIAG_REPORT_SUPPORT_H
