// A formatted WRITE of real items to a character scalar, as compiled code
// issues it: internal-file set-up, format establishment (as text or as an
// edit list), one entry point per item, the end of the statement.
#ifndef KORVO_TESTS_FORMAT_REAL_WRITE_SUPPORT_H
#define KORVO_TESTS_FORMAT_REAL_WRITE_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/conditions.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::real_test {

enum class form { text, edit_list };
enum class family { standard, dusty };

// One list item: a double, a float, or a complex of either.
struct item {
    enum kind_t { d, r, dc, c } kind;
    double re, im;
};
inline item D(double x) { return {item::d, x, 0}; }
inline item R(float x) { return {item::r, x, 0}; }
inline item DC(double re, double im) { return {item::dc, re, im}; }
inline item C(float re, float im) { return {item::c, re, im}; }

inline int32_t write_item(io_context *ctx, const item &it, family f) {
    const bool dusty = f == family::dusty;
    switch (it.kind) {
        case item::d:
            return dusty ? __TAVf2003_dusty_fmt_write_d(ctx, it.re) : __TAVf2003_fmt_write_d(ctx, it.re);
        case item::r: {
            const auto x = static_cast<float>(it.re);
            return dusty ? __TAVf2003_dusty_fmt_write_r(ctx, x) : __TAVf2003_fmt_write_r(ctx, x);
        }
        case item::dc:
            return dusty ? __TAVf2003_dusty_fmt_write_dc(ctx, it.re, it.im)
                         : __TAVf2003_fmt_write_dc(ctx, it.re, it.im);
        case item::c: {
            float parts[2] = {static_cast<float>(it.re), static_cast<float>(it.im)};
            _Complex float z;
            std::memcpy(&z, parts, sizeof z);
            return dusty ? __TAVf2003_dusty_fmt_write_c(ctx, z) : __TAVf2003_fmt_write_c(ctx, z);
        }
    }
    return -99;
}

struct written {
    int32_t rc;        // 0, or the first condition code
    std::string text;  // the record, trailing blanks removed
};

// WRITE (record, fmt) items, with IOSTAT= (errors come back as codes).
inline written write_record(const std::string &fmt, const std::vector<item> &items, form fm = form::text,
                            family fa = family::standard, int64_t len = 700) {
    std::vector<char> record(static_cast<size_t>(len), '.');
    std::vector<unsigned char> raw(sizeof(ifile_desc) + sizeof(ifile_dim));
    auto *file = reinterpret_cast<ifile_desc *>(raw.data());
    __TAVf2003_scalar_ifilex(file, record.data(), len, 10);
    io_context ctx{};
    written out{0, {}};
    out.rc = __TAVf2003_write_ifile_line("real.f90", 7, &ctx, file, nullptr, 0, KORVO_COND_ERR);
    const auto n = static_cast<int64_t>(fmt.size());
    if (out.rc == 0)
        out.rc = fm == form::text ? __TAVf2003_establish_format(&ctx, fmt.data(), n, 2)
                                  : __TAVf2003_establish_format_internal(&ctx, fmt.data(), n, 2);
    for (const item &it : items)
        if (out.rc == 0) out.rc = write_item(&ctx, it, fa);
    if (out.rc == 0) __TAVf2003_end_write_ifile(&ctx);
    // Up to what was written (the rest of the variable is untouched after a
    // failed item).
    std::string text(record.data(), static_cast<size_t>(len));
    const size_t end = out.rc == 0 ? text.find_last_not_of(' ') : text.find_last_not_of('.');
    out.text = end == std::string::npos ? std::string() : text.substr(0, end + 1);
    return out;
}

}  // namespace korvo::real_test

#endif  // KORVO_TESTS_FORMAT_REAL_WRITE_SUPPORT_H
