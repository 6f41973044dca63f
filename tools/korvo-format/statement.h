// What every statement of the tool shares: the I/O context with its IOMSG=
// variable, the changeable modes from the command line, and the report of a
// condition.
#ifndef KORVO_FORMAT_TOOL_STATEMENT_H
#define KORVO_FORMAT_TOOL_STATEMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "korvo.h"

namespace korvo_tool {

// Every condition is handled by the statement (END=, EOR= and IOSTAT= in
// Fortran terms), so that the tool decides what to print and how to exit.
constexpr uint32_t kHandleAll = KORVO_COND_END | KORVO_COND_EOR | KORVO_COND_ERR;

struct statement_frame {
    io_context ctx{};
    char iomsg[512]{};
};

// The IOMSG= text of the last condition, without its trailing blanks.
std::string iomsg_text(const statement_frame &frame);

// ADVANCE= (before the format) and the other changeable modes (after it),
// as compiled code gives them.
int32_t apply_advance(io_context &ctx, const options &opts);
int32_t apply_modes(io_context &ctx, const options &opts);

// Reports condition code of the statement in frame: with --iostat its code
// and IOMSG= text, otherwise the run-time error line of the library's fatal
// report (at the source position file and line when file is not null) and
// a line with the code and where, which names the item or record.
// Returns the exit status, 1.
int report_condition(const options &opts, const statement_frame &frame, int32_t code, const char *file,
                     int32_t line, const std::string &where);

// Raises condition code on the statement as the library would (IOMSG= and
// __TAVf2003_iostat set), for a failure the tool finds itself.
int32_t raise(statement_frame &frame, int32_t code);

// An output statement whose records go to a buffer of the tool, through
// the context's record and overflow routines: the statement in which
// compile establishes a format (and so carries out the edits in front of
// its first data edit).  A record stops at 16 Mi characters (code 100).
class record_collector {
  public:
    // Sets up the statement: frame.ctx is bound to the collector's buffer.
    void begin(statement_frame &frame);
    // Ends the statement: the record in progress is the last one (left
    // without a newline after a nonadvancing statement).
    void end(statement_frame &frame);
    // The records written, each ended by a newline.
    const std::string &text() const { return text_; }

  private:
    static int32_t overflow(io_context *ctx);
    static int32_t end_record(io_context *ctx);
    void take_record(io_context *ctx, int64_t length);

    std::vector<char> buffer_;
    std::string text_;
};

}  // namespace korvo_tool

#endif  // KORVO_FORMAT_TOOL_STATEMENT_H
