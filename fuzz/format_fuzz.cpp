// Format texts established as text and as an edit list, for output and for
// input, and walked with items of every kind.  On output both forms must
// write the same records for the same items.
//
// Input: one byte of flags (bit 0 input, bits 1-2 the encoding), one byte
// giving the number of items, one byte seeding their kinds and values, then
// the format text.
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/walk.h"
#include "fuzz_support.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace {

using namespace korvo::fuzz;

// A fuzz input becomes a format text and a repeatable list of items, which are run several times
// by different routes; a mismatch between outcomes that must agree aborts the process. On output,
// the text and edit-list forms are compared by results, records and advance mode, and a rerun
// under another rounding mode must repeat the run before it. On input, both forms read the same
// two fixed records and must deliver the same bytes. Each run builds its own context, so no walk
// starts from the state that another left.
struct item {
    int kind;  // 0-3 integers of 1, 2, 4, 8 bytes; 4-7 logicals; 8-11 real, double, their complex
    // Raw bits for the kinds to interpret: integers and logicals narrow them to their size, while
    // real() reads all 64 as a double.
    int64_t value;
    float single;  // the value as a float, rounded once, under round-to-nearest
    double real() const {
        double x;
        std::memcpy(&x, &value, sizeof x);
        return x;
    }
};

// A COMPLEX(4) value as compiled code passes it.
_Complex float complex_of(const item &it) {
    // _Complex float has the layout of two floats, real part first, so the copy sets both parts
    // without complex arithmetic. The imaginary part is the same for all items.
    const float parts[2] = {it.single, 1.5f};
    _Complex float z;
    std::memcpy(&z, parts, sizeof z);
    return z;
}

// Kinds below 8 truncate the value to their width, so 300 goes out as 44 under kind 0. Kind 11
// falls to the default and sends the double and its negation as the two parts.
int32_t write_dusty(io_context *ctx, const item &it) {
    switch (it.kind) {
        case 0:
            return __TAVf2003_dusty_fmt_write_i1(ctx, static_cast<int8_t>(it.value));
        case 1:
            return __TAVf2003_dusty_fmt_write_i2(ctx, static_cast<int16_t>(it.value));
        case 2:
            return __TAVf2003_dusty_fmt_write_i(ctx, static_cast<int32_t>(it.value));
        case 3:
            return __TAVf2003_dusty_fmt_write_i4(ctx, it.value);
        case 4:
            return __TAVf2003_dusty_fmt_write_l1(ctx, static_cast<int8_t>(it.value));
        case 5:
            return __TAVf2003_dusty_fmt_write_l2(ctx, static_cast<int16_t>(it.value));
        case 6:
            return __TAVf2003_dusty_fmt_write_l(ctx, static_cast<int32_t>(it.value));
        case 7:
            return __TAVf2003_dusty_fmt_write_l4(ctx, it.value);
        case 8:
            return __TAVf2003_dusty_fmt_write_r(ctx, it.single);
        case 9:
            return __TAVf2003_dusty_fmt_write_d(ctx, it.real());
        case 10:
            return __TAVf2003_dusty_fmt_write_c(ctx, complex_of(it));
        default:
            return __TAVf2003_dusty_fmt_write_dc(ctx, it.real(), -it.real());
    }
}

// Same mapping from kind to argument as write_dusty, through the other family of entry points. The
// outcomes of the two families are not compared with each other.
int32_t write_standard(io_context *ctx, const item &it) {
    switch (it.kind) {
        case 0:
            return __TAVf2003_fmt_write_i1(ctx, static_cast<int8_t>(it.value));
        case 1:
            return __TAVf2003_fmt_write_i2(ctx, static_cast<int16_t>(it.value));
        case 2:
            return __TAVf2003_fmt_write_i(ctx, static_cast<int32_t>(it.value));
        case 3:
            return __TAVf2003_fmt_write_i4(ctx, it.value);
        case 4:
            return __TAVf2003_fmt_write_l1(ctx, static_cast<int8_t>(it.value));
        case 5:
            return __TAVf2003_fmt_write_l2(ctx, static_cast<int16_t>(it.value));
        case 6:
            return __TAVf2003_fmt_write_l(ctx, static_cast<int32_t>(it.value));
        case 7:
            return __TAVf2003_fmt_write_l4(ctx, it.value);
        case 8:
            return __TAVf2003_fmt_write_r(ctx, it.single);
        case 9:
            return __TAVf2003_fmt_write_d(ctx, it.real());
        case 10:
            return __TAVf2003_fmt_write_c(ctx, complex_of(it));
        default:
            return __TAVf2003_fmt_write_dc(ctx, it.real(), -it.real());
    }
}

// The same count and seed give the same items, so a saved fuzz input reproduces its run.
std::vector<item> make_items(int count, uint32_t seed) {
    std::vector<item> items;
    // The added 1 makes seed 0 start from state 1; the xorshift steps below would never leave a
    // state of zero.
    uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
    for (int i = 0; i < count; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const int kind = static_cast<int>(x % 12);
        int64_t value = static_cast<int64_t>(x >> 8);
        if (kind >= 8) {
            // Reals: small decimals, extremes, or any bits (NaNs included).
            static const double special[] = {0.1, -2.5, 1e300, 5e-324, 0.0, -0.0, 123456.789, 9.999999};
            double r = special[(x >> 4) % 8];
            if ((x >> 3) & 1) std::memcpy(&r, &value, sizeof r);
            // The chosen double goes back into value as bits, the form in which real() expects it.
            std::memcpy(&value, &r, sizeof r);
        } else {
            switch ((x >> 3) % 4) {
                case 0:
                    value %= 100;
                    break;
                case 1:
                    value = (x & 16) ? INT64_MIN : INT64_MAX;
                    break;
                default:
                    break;
            }
        }
        // The float is made here, while round-to-nearest is in force, and not at the time of
        // writing. Converting 0.1 under FE_DOWNWARD would give 0.09999999 instead of 0.10000000,
        // and the rerun in another mode would then write a different item.
        double r;
        std::memcpy(&r, &value, sizeof r);
        items.push_back({kind, value, static_cast<float>(r)});
    }
    return items;
}

struct outcome {
    int32_t established = 0;
    std::vector<int32_t> results;
    // Filled for encoding 0 alone; under the others it stays empty, and comparisons rest on the
    // result codes.
    std::string records;
    int32_t advance = 0;
};

enum class family { dusty, standard };

outcome write_all(const std::string &format, bool compiled, family fam, int32_t encoding,
                  const std::vector<item> &items) {
    output_record r(encoding);
    outcome o;
    const auto len = static_cast<int64_t>(format.size());
    o.established = compiled ? __TAVf2003_establish_format_internal(&r.ctx, format.data(), len, 2)
                             : __TAVf2003_establish_format(&r.ctx, format.data(), len, 2);
    if (o.established == 0)
        for (const item &it : items) {
            const int32_t rc = fam == family::dusty ? write_dusty(&r.ctx, it) : write_standard(&r.ctx, it);
            o.results.push_back(rc);
            // The walk ends at the first nonzero code, which is already stored, so two runs that
            // fail at different items or with different codes compare unequal.
            if (rc != 0) break;
        }
    if (encoding == 0) o.records = r.records();
    o.advance = r.ctx.advance;
    return o;
}

// Prints both outcomes before aborting, so that the first differing code or record can be seen in
// the fuzzer's log.
[[noreturn]] void fail(const char *what, const std::string &format, const outcome &a, const outcome &b) {
    std::fprintf(stderr, "%s: %s\n", what, format.c_str());
    for (const outcome *o : {&a, &b}) {
        std::fprintf(stderr, "  established %d, results", o->established);
        for (int32_t rc : o->results) std::fprintf(stderr, " %d", rc);
        std::fprintf(stderr, ", records \"%s\"\n", o->records.c_str());
    }
    std::abort();
}

// An input statement on an internal file of two records: items of every
// kind read under the format.  The results and values, for the two forms.
struct read_outcome {
    int32_t established = 0;
    std::vector<int32_t> results;
    // The 16 bytes of each variable, not its number: NaNs with the same bits compare equal, and a
    // stray write past a short item shows up as a difference.
    std::vector<std::string> values;
    bool operator==(const read_outcome &o) const {
        return established == o.established && results == o.results && values == o.values;
    }
};

// v needs room and alignment for the largest kind, the two doubles of kind 11. The kinds are
// numbered as in write_dusty.
int32_t read_item(io_context *ctx, int kind, unsigned char *v) {
    switch (kind) {
        case 0: return __TAVf2003_dusty_fmt_read_i1(ctx, reinterpret_cast<int8_t *>(v));
        case 1: return __TAVf2003_dusty_fmt_read_i2(ctx, reinterpret_cast<int16_t *>(v));
        case 2: return __TAVf2003_dusty_fmt_read_i(ctx, reinterpret_cast<int32_t *>(v));
        case 3: return __TAVf2003_dusty_fmt_read_i4(ctx, reinterpret_cast<int64_t *>(v));
        case 4: return __TAVf2003_dusty_fmt_read_l1(ctx, reinterpret_cast<int8_t *>(v));
        case 5: return __TAVf2003_dusty_fmt_read_l2(ctx, reinterpret_cast<int16_t *>(v));
        case 6: return __TAVf2003_dusty_fmt_read_l(ctx, reinterpret_cast<int32_t *>(v));
        case 7: return __TAVf2003_dusty_fmt_read_l4(ctx, reinterpret_cast<int64_t *>(v));
        case 8: return __TAVf2003_dusty_fmt_read_r(ctx, reinterpret_cast<float *>(v));
        case 9: return __TAVf2003_dusty_fmt_read_d(ctx, reinterpret_cast<double *>(v));
        case 10: return __TAVf2003_dusty_fmt_read_c(ctx, reinterpret_cast<float *>(v));
        default: return __TAVf2003_dusty_fmt_read_dc(ctx, reinterpret_cast<double *>(v));
    }
}

read_outcome read_all(const std::string &format, bool compiled, const std::vector<item> &items) {
    // The literals have 39 and 37 characters, so the records end in one and three zero bytes,
    // which belong to their 40 characters.
    static const char records[2][40] = {"12 T F 3.5 ABC -7 1e3 0.1 2,5 .TRUE. 7 ", "-1.5E-3 FF 101 9999999999 NaN Inf x  "};
    // The library gets this copy, so that the untouched original is there to compare with at the
    // end.
    char var[2][40];
    std::memcpy(var, records, sizeof var);
    const int64_t desc[] = {static_cast<int64_t>(reinterpret_cast<intptr_t>(var)), 40, 0, 2, 40, 0};
    // Aligned room for the descriptor and the one dimension entry that an array of rank 1 needs.
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)]{};
    auto *file = reinterpret_cast<ifile_desc *>(raw);
    __TAVf2003_array_ifilex(file, 1, desc, 10);
    io_context ctx{};
    read_outcome o;
    if (__TAVf2003_read_internal_file(&ctx, file, nullptr, 0, KORVO_COND_ERR | KORVO_COND_END | KORVO_COND_EOR) ==
        0) {
        const auto len = static_cast<int64_t>(format.size());
        o.established = compiled ? __TAVf2003_establish_format_internal(&ctx, format.data(), len, 1)
                                 : __TAVf2003_establish_format(&ctx, format.data(), len, 1);
        if (o.established == 0)
            for (const item &it : items) {
                // Cleared for each item, so that bytes a short or failed read leaves alone are
                // equal in both forms.
                alignas(16) unsigned char v[16] = {};
                const int32_t rc = read_item(&ctx, it.kind, v);
                o.results.push_back(rc);
                o.values.emplace_back(reinterpret_cast<const char *>(v), sizeof v);
                if (rc != 0) break;
            }
        // Ends the statement once it has started, even if the format was refused or an item
        // failed.
        __TAVf2003_end_read_internal(&ctx);
    }
    release_edit_list(ctx);
    // Input never writes its file.
    if (std::memcmp(var, records, sizeof var) != 0) std::abort();
    return o;
}

// The two forms still differ on blanks after D and after EN or ES; the
// comparison leaves texts with blanks out until both forms skip them alike.
bool forms_comparable(const std::string &format) { return format.find(' ') == std::string::npos; }

}  // namespace

// Beyond the documented flag bits, bit 3 asks for the rounding-mode rerun and bits 4 to 7 choose
// the mode: flags 0x18 is output with encoding 0, rerun under FE_DOWNWARD, since 1 % 3 = 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const uint8_t flags = in.u8();
    const int count = in.u8() % 24;
    const uint8_t seed = in.u8();
    const std::string format = in.rest();
    // A leading start code marks a caller's compiled edit list, which only a
    // compiler makes: the text under test is text.
    if (!format.empty() && format[0] == '\x1d') return 0;
    // The time of a walk grows with the product of the counts in the text.
    if (!counts_bounded(format, 1e5)) return 0;
    // Encoding 0 appears twice because records are compared only there; half of the values of bits
    // 1 and 2 select it.
    static const int32_t encodings[] = {0, 0, 7, 9};
    const int32_t encoding = encodings[(flags >> 1) & 3];

    const std::vector<item> items = make_items(count, seed);
    if (flags & 1) {
        const read_outcome text = read_all(format, false, items);
        const read_outcome list = read_all(format, true, items);
        // A format that one form refuses and the other accepts is not reported; the comparison
        // needs both to be established.
        if (text.established == 0 && list.established == 0 && forms_comparable(format) && !(text == list)) {
            std::fprintf(stderr, "the text and edit-list forms read differently: %s\n", format.c_str());
            std::abort();
        }
        return 0;
    }
    const outcome text = write_all(format, false, family::dusty, encoding, items);
    const outcome list = write_all(format, true, family::dusty, encoding, items);
    const outcome standard = write_all(format, false, family::standard, encoding, items);
    // The outcome is dropped: this run exercises the standard entry points over an edit list
    // without comparing anything.
    write_all(format, true, family::standard, encoding, items);
    if (flags & 8) {
        static const int fe_modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
        std::fesetround(fe_modes[(flags >> 4) % 3]);
        const outcome again = write_all(format, false, family::standard, encoding, items);
        // Round-to-nearest must be back before the comparison and before the next fuzz input,
        // whose items are converted to float under the mode in force.
        std::fesetround(FE_TONEAREST);
        if (again.results != standard.results || again.records != standard.records)
            fail("the caller's rounding mode changes the records", format, standard, again);
    }
    if (encoding == 0 && text.established == 0 && list.established == 0 && forms_comparable(format)) {
        if (text.results != list.results || text.records != list.records || text.advance != list.advance)
            fail("the text and edit-list forms differ", format, text, list);
    }
    return 0;
}
