// F, E, D, ES, EN, G and G0 editing of real values into the record of an
// I/O context.
//
// Under ROUND=NEAREST and PROCESSOR_DEFINED a field comes from one
// correctly rounded digit conversion (decimal/fast_text.h); under UP, DOWN,
// ZERO and COMPATIBLE, and for EN in every mode, from the exact formatters.
// Each field is built in a scratch area and stored in one run.
#ifndef KORVO_FORMAT_WRITE_REAL_H
#define KORVO_FORMAT_WRITE_REAL_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

inline constexpr int32_t kBadRealEdit = 134;

// The rounding, sign and decimal modes of the statement.
inline real_mode real_mode_of(const io_context *ctx) {
    return real_mode{static_cast<uint32_t>(ctx->round), static_cast<uint32_t>(ctx->sign), ctx->decimal};
}

// The operands of the context's current edit.
inline edit_operands operands_of(const io_context *ctx) {
    return edit_operands{ctx->w, ctx->d, ctx->e, ctx->k};
}

// Characters for one field: a local array for the common sizes, memory of
// the ordinary category beyond them (a failed allocation ends the process).
class field_area {
  public:
    static constexpr int64_t kLocal = 656;
    explicit field_area(int64_t size);
    ~field_area();
    field_area(const field_area &) = delete;
    field_area &operator=(const field_area &) = delete;
    char *data() { return data_; }
    int64_t size() const { return size_; }

  private:
    char local_[kLocal];
    char *data_ = local_;
    int64_t size_ = kLocal;
};

// Builds the F field of x under ops (w > 0) in area, which holds at least
// max(656, w + 2) characters: exactly w characters, w asterisks when the
// value does not fit.  Returns false in the asterisk case.
bool build_F_field(const edit_operands &ops, const real_mode &mode, double x, field_area &area);

// F editing (the exported __TAVf2003_format_F).
int32_t format_F(io_context *ctx, const edit_operands *ops, double x);
// E and D editing (letter 'E' or 'D'); __TAVf2003_format_E is letter 'E'.
int32_t etype_format(io_context *ctx, const edit_operands *ops, char letter, double x);
// EN editing under the context's operands.
int32_t format_EN(io_context *ctx, double x);
// G editing with a nonzero width under the context's operands.
int32_t real_format_G(io_context *ctx, double x);
// G0 editing (single is 1 for a single-precision item).
int32_t real_format_G0(io_context *ctx, int32_t single, double x);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WRITE_REAL_H
