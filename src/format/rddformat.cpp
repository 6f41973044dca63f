// Item entry points of formatted input for double-double items: the pair
// (hi, lo) of the exact conversion, stored as it comes, and its complex
// form.
#include <cstdint>

#include "format/read_items.h"
#include "format/read_integer.h"
#include "format/read_real.h"
#include "korvo/format.h"

namespace korvo::format::input {
namespace {

constexpr int kPairBytes = 16;

template <Family F>
int32_t read_pair_item(io_context *ctx, double *item) {
    Edit edit;
    if (int32_t rc = begin_item(ctx, F, Kind::real, kPairBytes, edit)) return rc;
    const int32_t rc =
        edit == Edit::A ? read_A(ctx, reinterpret_cast<char *>(item), kPairBytes) : read_real_pair(ctx, item);
    if (rc != 0) return rc;
    return advance(ctx, F);
}

template <Family F>
int32_t read_pair_complex(io_context *ctx, double *parts) {
    const int32_t rc = read_pair_item<F>(ctx, parts);
    if (rc == kEndOfRecord) parts[2] = parts[3] = 0;
    if (rc != 0) return rc;
    return read_pair_item<F>(ctx, parts + 2);
}

}  // namespace
}  // namespace korvo::format::input

using namespace korvo::format::input;

extern "C" {

int32_t __TAVf2003_fmt_read_dd(io_context *ctx, double *v) { return read_pair_item<Family::standard>(ctx, v); }
int32_t __TAVf2003_fmt_read_ddc(io_context *ctx, double *v) { return read_pair_complex<Family::standard>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_dd(io_context *ctx, double *v) { return read_pair_item<Family::dusty>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_ddc(io_context *ctx, double *v) { return read_pair_complex<Family::dusty>(ctx, v); }

}  // extern "C"
