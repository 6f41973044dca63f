// The statement frame, the changeable modes and condition reports.
#include "statement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvo_tool {
namespace {

// The collector of the statement in progress: the tool runs one at a time.
record_collector *active = nullptr;

constexpr size_t kMaxRecord = size_t{1} << 24;  // characters
constexpr int32_t kBufferOverflow = 100;

struct keyword {
    const char *text = nullptr;
    int64_t length = 0;
};

keyword keyword_of(const std::optional<std::string> &value) {
    if (!value) return {};
    return {value->data(), static_cast<int64_t>(value->size())};
}

}  // namespace

std::string iomsg_text(const statement_frame &frame) {
    std::string text(frame.iomsg, sizeof frame.iomsg);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int32_t apply_advance(io_context &ctx, const options &opts) {
    if (!opts.advance) return 0;
    return __TAVf2003_set_ioctx_advance(&ctx, opts.advance->data(),
                                        static_cast<int64_t>(opts.advance->size()));
}

int32_t apply_modes(io_context &ctx, const options &opts) {
    const keyword blank = keyword_of(opts.blank), decimal = keyword_of(opts.decimal),
                  pad = keyword_of(opts.pad), round = keyword_of(opts.round), sign = keyword_of(opts.sign);
    return __TAVf2003_set_ioctx(&ctx, blank.text, blank.length, decimal.text, decimal.length, pad.text,
                                pad.length, round.text, round.length, nullptr, 0, sign.text, sign.length);
}

int report_condition(const options &opts, const statement_frame &frame, int32_t code, const char *file,
                     int32_t line, const std::string &where) {
    const std::string message = iomsg_text(frame);
    std::fflush(stdout);
    if (opts.iostat) {
        std::fprintf(stderr, "IOSTAT=%d\nIOMSG=%s\n", code, message.c_str());
    } else {
        // Message 0 of the catalogue is a bare text insertion: the line is the
        // library's own report, prefix and position in the language set.
        __TAVf2003_rterr1(file, line, 0, message.c_str());
        std::fflush(__TAVf2003_runtime_error_file);
        std::fprintf(stderr, "korvo-format: I/O condition %d%s%s\n", code, where.empty() ? "" : " ",
                     where.c_str());
    }
    return 1;
}

int32_t raise(statement_frame &frame, int32_t code) { return __TAVf2003_ioerr(&frame.ctx, code); }

void record_collector::begin(statement_frame &frame) {
    io_context &ctx = frame.ctx;
    ctx = io_context{};
    buffer_.assign(256, ' ');
    text_.clear();
    ctx.cond_flags = kHandleAll;
    ctx.iomsg = frame.iomsg;
    ctx.iomsg_len = sizeof frame.iomsg;
    ctx.record = buffer_.data();
    ctx.capacity = static_cast<int64_t>(buffer_.size());
    ctx.overflow_cb = overflow;
    ctx.record_cb = end_record;
    ctx.advance = 1;
    ctx.tidemark = 0;
    active = this;
}

void record_collector::end(statement_frame &frame) {
    io_context &ctx = frame.ctx;
    take_record(&ctx, std::max(ctx.pos, ctx.tidemark));
    if (ctx.advance == 0 && !text_.empty()) text_.pop_back();
    active = nullptr;
}

int32_t record_collector::overflow(io_context *ctx) {
    record_collector &self = *active;
    // A record as long as a position edit can ask for would take gigabytes.
    if (self.buffer_.size() >= kMaxRecord) return __TAVf2003_ioerr(ctx, kBufferOverflow);
    self.buffer_.resize(self.buffer_.size() * 2, ' ');
    ctx->record = self.buffer_.data();
    ctx->capacity = static_cast<int64_t>(self.buffer_.size());
    return 0;
}

// At the end of a record (a slash, or reversion) pos is its length.
int32_t record_collector::end_record(io_context *ctx) {
    active->take_record(ctx, ctx->pos);
    ctx->pos = 0;
    return 0;
}

void record_collector::take_record(io_context *ctx, int64_t length) {
    length = std::min(length, ctx->capacity);
    text_.append(ctx->record, static_cast<size_t>(length));
    text_ += '\n';
    // Positions passed over by X or T read as blanks.
    std::fill(buffer_.begin(), buffer_.end(), ' ');
}

}  // namespace korvo_tool
