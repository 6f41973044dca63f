// Raising I/O conditions: the one place where a statement's error, end of
// file or end of record is either handed back to the program (IOSTAT=,
// IOMSG=, END=, EOR=, ERR=) or reported, ending the program.
#include "korvo/conditions.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "diag/terminate.h"
#include "io/shutdown.h"
#include "korvo/diag.h"

extern "C" {
int32_t __TAVf2003_iostat = 0;
}

namespace korvo::io {
namespace {

// The message of a condition: either the catalogue message with the unit
// number (and a system error text) supplied here, or one that takes the
// insertions the raiser passed.
struct condition_message {
    int32_t number;
    bool raisers_insertions = false;
    int32_t unit = 0;
    const char *text = nullptr;
    bool text_only = false;  // the message takes the text alone
};

// A statement without a unit record (an internal file, or a context that
// names none) has no unit number to report: its number is given as -1, the
// number of an internal file in field errors, and a system error shows its
// text alone.
constexpr int32_t kNoUnitNumber = -1;
constexpr int32_t kTextMessage = 0;

condition_message choose_message(const io_context *ctx, int32_t code, int saved_errno) {
    const unit_record *unit = ctx->unit;
    switch (code) {
        case -1:
            return unit != nullptr ? condition_message{320, false, unit->unit, nullptr}
                                   : condition_message{321};
        case -2:
        case 207:  // too short a record under PAD='NO' reads as an end of record
            return unit != nullptr ? condition_message{322, false, unit->unit, nullptr}
                                   : condition_message{323};
        case 251:
            if (unit != nullptr && unit->stream == nullptr)
                return {319, false, unit->unit, std::strerror(saved_errno)};
            return {527, true};
        case 209:
        case 227:
        case 228:
            return {code + 276, false, unit != nullptr ? unit->unit : kNoUnitNumber, nullptr};
        default:
            break;
    }
    // A system error number: its own text, whatever errno holds by now.
    if (code < 100) {
        if (unit == nullptr) return {kTextMessage, false, 0, std::strerror(code), true};
        return {319, false, unit->unit, std::strerror(code)};
    }
    return {code + 276, true};
}

uint32_t handling_flag(int32_t code) {
    if (code == -2) return KORVO_COND_EOR;
    if (code == -1) return KORVO_COND_END;
    return KORVO_COND_ERR;
}

// The rest of a partly read record is abandoned, and the READ ends.
void finish_statement(io_context *ctx) {
    if ((ctx->state & KORVO_STATE_SEQ_READ) != 0) {
        ctx->size_base += ctx->pos;
        ctx->pos = 0;
        if (ctx->unit != nullptr) ctx->unit->record_end = -1;
        finish_sequential_read(ctx);
    } else if (ctx->unit != nullptr) {
        release_unit(ctx->unit);
    }
}

// The message into the IOMSG= variable: blanks from its first NUL on.
void store_iomsg(io_context *ctx, const condition_message &message, va_list args) {
    if (message.raisers_insertions)
        __TAVf2003_rtstringv(ctx->iomsg, ctx->iomsg_len, message.number, args);
    else if (message.text_only)
        __TAVf2003_rtstring(ctx->iomsg, ctx->iomsg_len, message.number, message.text);
    else
        __TAVf2003_rtstring(ctx->iomsg, ctx->iomsg_len, message.number, message.unit, message.text);
    if (ctx->iomsg_len < 1) return;
    char *end = ctx->iomsg + ctx->iomsg_len;
    if (char *nul = static_cast<char *>(std::memchr(ctx->iomsg, '\0', ctx->iomsg_len)))
        std::memset(nul, ' ', end - nul);
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_ioerr(io_context *ctx, int32_t code, ...) {
    const int saved_errno = code == 251 ? errno : 0;
    finish_statement(ctx);
    const condition_message message = choose_message(ctx, code, saved_errno);
    va_list args;
    va_start(args, code);
    if ((ctx->cond_flags & handling_flag(code)) == 0) {
        if (message.raisers_insertions)
            __TAVf2003_rterr1v(ctx->source_file, ctx->source_line, message.number, args);
        else if (message.text_only)
            __TAVf2003_rterr1(ctx->source_file, ctx->source_line, message.number, message.text);
        else
            __TAVf2003_rterr1(ctx->source_file, ctx->source_line, message.number, message.unit, message.text);
        va_end(args);
        __TAVf2003_io_abort(ctx);
    }
    int32_t result = code;
    if (ctx->iomsg != nullptr) {
        store_iomsg(ctx, message, args);
        // With IOMSG= a failure of the operating system on a unit without a
        // stream hands back the system's own number, when it is one (1 to 99).
        const bool system_failure = code == 251 && ctx->unit != nullptr && ctx->unit->stream == nullptr;
        if (system_failure && saved_errno >= 1 && saved_errno <= 99) result = saved_errno;
    }
    va_end(args);
    __TAVf2003_iostat = result;
    return result;
}

void __TAVf2003_io_abort(io_context *ctx) {
    korvo::diag::begin_termination();
    const unit_record *unit = ctx->unit;
    if (unit != nullptr && (unit->stream != nullptr || unit->fd != 0))
        __TAVf2003_rtmsg(324, unit->unit, ctx);
    else if (ctx->ifile != nullptr)
        __TAVf2003_rtmsg(325);
    else
        __TAVf2003_rtmsg(326);
    korvo::diag::end_termination();
}

}  // extern "C"
