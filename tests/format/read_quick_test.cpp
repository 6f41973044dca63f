// The quick route of I and real input (a field of one-byte characters in
// the record, scanned in place and converted by the fast path) against the
// full route, which reads every field of wide characters: the same texts
// read from records of 1-byte and of 4-byte characters give the same result
// code and the same bits, under every mode, for common fields and for
// fields that just miss the quick route's shape.  Also the digit-run
// primitives against a plain reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/read_field.h"
#include "korvo/conditions.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace {

// Character kinds passed with the internal file: the first goes with records of one-byte
// characters, the second with records of four-byte ones.
constexpr int kKindDefault = 10;
constexpr int kKind4 = 23;
// Many generated fields are bad on purpose, and their result codes are part of what is compared,
// so all three conditions are requested.
constexpr uint32_t kHandleAll = KORVO_COND_END | KORVO_COND_EOR | KORVO_COND_ERR;

// Raw storage for a descriptor with room for one dimension entry behind it, aligned for the
// descriptor and zeroed. It must live as long as the statement that reads through it.
struct descriptor {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)]{};
    ifile_desc *get() { return reinterpret_cast<ifile_desc *>(raw); }
};

enum class item { i1, i2, i4, i8, r4, r8 };

// The bits are compared as integers, not as numbers, so +0 and -0 differ and a NaN equals itself
// when its bits agree. They also include the bytes beyond a narrow item, so a store that is too
// wide shows up.
struct outcome {
    int32_t rc;
    uint64_t bits;
    bool operator==(const outcome &) const = default;
};

// Reads one item under the format from a scalar internal file holding the
// record, in characters of one or four bytes.
outcome read_one(const std::string &record, const std::string &format, item what, bool wide) {
    std::vector<char> bytes;
    if (wide) {
        bytes.resize(record.size() * 4);
        for (size_t i = 0; i < record.size(); ++i) {
            // The cast to unsigned char stops a character above 0x7F from being sign-extended
            // where char is signed: 0x80 becomes 0x00000080 and not 0xFFFFFF80.
            const uint32_t unit = static_cast<unsigned char>(record[i]);
            std::memcpy(bytes.data() + 4 * i, &unit, 4);
        }
    } else {
        bytes.assign(record.begin(), record.end());
    }
    // Spare capacity would hide a read just past the record from AddressSanitizer, so the block is
    // asked to shrink to the record's length.
    bytes.shrink_to_fit();
    descriptor d;
    io_context ctx;
    std::memset(&ctx, 0, sizeof ctx);
    char iomsg[80];
    // The length is counted in characters for both kinds: a wide record of 3 characters takes 12
    // bytes and is still passed as 3.
    __TAVf2003_scalar_ifilex(d.get(), bytes.data(), static_cast<int64_t>(record.size()),
                             wide ? kKind4 : kKindDefault);
    // EXPECT and not ASSERT, since GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(__TAVf2003_read_internal_file(&ctx, d.get(), iomsg, sizeof iomsg, kHandleAll), 0);
    EXPECT_EQ(__TAVf2003_establish_format(&ctx, format.data(), static_cast<int64_t>(format.size()), 1), 0);
    // A narrow read replaces only its own bytes. On a little-endian machine, reading 7 into four
    // bytes gives 0x5A5A5A5A00000007.
    uint64_t bits = 0x5A5A5A5A5A5A5A5Au;  // what a failed read leaves
    int32_t rc;
    switch (what) {
        case item::i1:
            rc = __TAVf2003_fmt_read_i1(&ctx, reinterpret_cast<int8_t *>(&bits));
            break;
        case item::i2:
            rc = __TAVf2003_fmt_read_i2(&ctx, reinterpret_cast<int16_t *>(&bits));
            break;
        case item::i4:
            rc = __TAVf2003_fmt_read_i(&ctx, reinterpret_cast<int32_t *>(&bits));
            break;
        case item::i8:
            rc = __TAVf2003_fmt_read_i4(&ctx, reinterpret_cast<int64_t *>(&bits));
            break;
        case item::r4:
            rc = __TAVf2003_fmt_read_r(&ctx, reinterpret_cast<float *>(&bits));
            break;
        default:
            rc = __TAVf2003_fmt_read_d(&ctx, reinterpret_cast<double *>(&bits));
            break;
    }
    // The statement is ended while the record, the descriptor and the message buffer still exist;
    // all of them are locals of this function.
    __TAVf2003_end_read_internal(&ctx);
    return {rc, bits};
}

// One generator feeds every draw, so a fixed seed repeats the same run with the same standard
// library. An added or reordered draw changes all texts after it.
class texts {
  public:
    explicit texts(uint64_t seed) : rng_(seed) {}
    // Both bounds are included, so an index into a table of ten entries is pick(0, 9).
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(0, 9));
        return s;
    }
    std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

    // Blanks, a sign, digits (near the kinds' limits often) and now and then
    // a flaw the quick route must leave to the full one.
    std::string integer() {
        std::string s = spaces(pick(0, 4));
        if (chance(40)) s += chance(50) ? '-' : '+';
        // Signs are drawn separately, so each limit is tried with and without one: 128 is too
        // large for one byte, while -128 just fits.
        if (chance(30)) {
            static const char *const limits[] = {"127", "128", "129", "32767", "32768", "32769",
                                                 "2147483647", "2147483648", "2147483649",
                                                 "9223372036854775807", "9223372036854775808",
                                                 "9223372036854775809", "18446744073709551615",
                                                 "99999999999999999999", "0000000000000000000001"};
            // The upper bound is the last index of the table above and must change with it.
            s += limits[pick(0, 14)];
        } else {
            // Zero digits leaves a blank field or a lone sign, and 20 or 21 digits can pass the
            // 64-bit range.
            s += digits(pick(0, 21));
        }
        return flawed(s);
    }

    // The shapes of F, E and D fields, common and not.
    std::string real(char decimal) {
        std::string s = spaces(pick(0, 3));
        if (chance(50)) s += chance(50) ? '-' : '+';
        if (chance(20)) s += std::string(static_cast<size_t>(pick(1, 25)), '0');
        s += digits(pick(0, chance(80) ? 3 : 20));
        if (chance(85)) s += decimal;
        s += digits(pick(0, chance(70) ? 17 : 24));
        if (chance(70)) {
            // Forms 0 to 3 pick an exponent letter. Forms 4 and 5 have none, so the sign below
            // becomes mandatory and gives exponents such as 1.5+3.
            const int form = pick(0, 5);
            if (form <= 3) s += "EeDd"[form];
            if (form >= 4 || chance(70)) s += chance(50) ? '-' : '+';
            const int n = chance(90) ? pick(1, 3) : pick(0, 17);
            // Either n zeros before one digit, as in 0003, or n random digits. With n at 0 the
            // second choice leaves an exponent without digits.
            s += chance(10) ? std::string(static_cast<size_t>(n), '0') + digits(1) : digits(n);
        }
        return flawed(s);
    }

  private:
    std::string flawed(std::string s) {
        if (chance(15)) {
            static const char flaws[] = {' ', '\t', '.', ',', 'E', '+', '-', 'x', '\0', '\x7F'};
            // The position may equal the size, so the flaw can also land behind the last
            // character.
            s.insert(static_cast<size_t>(pick(0, static_cast<int>(s.size()))), 1, flaws[pick(0, 9)]);
        }
        // Trailing blanks matter under BZ, where they count as zeros: "12  " then reads as 1200.
        if (chance(10)) s += spaces(pick(1, 3));
        return s;
    }
    std::mt19937_64 rng_;
};

// The field right-justified in its width (cut from the left when longer),
// then what the record holds after it.
std::string record_of(const std::string &text, int width, const std::string &after) {
    // With width 3, "-12345" is cut to "345"; with width 8 it becomes "  -12345". The unsigned
    // subtraction can't wrap, because it is reached only when the text is shorter than the width.
    std::string field = text.size() >= static_cast<size_t>(width) ? text.substr(text.size() - width)
                                                                   : std::string(width - text.size(), ' ') + text;
    return field + after;
}

TEST(QuickRoute, IntegerFieldsAgreeWithTheFullRoute) {
    texts gen(20261225);
    const item kinds[] = {item::i1, item::i2, item::i4, item::i8};
    // Each mode carries its own comma, so it can stand directly before the edit, as in (BZ,I7);
    // the empty one leaves the default.
    const char *const modes[] = {"", "BN,", "BZ,"};
    for (int n = 0; n < 40000; ++n) {
        const int width = gen.pick(1, 26);
        // Half of the records end with the field; the others go on for one to nine blanks, which
        // varies the room left behind the field.
        const std::string after = gen.chance(50) ? "" : gen.spaces(gen.pick(1, 9));
        const std::string record = record_of(gen.integer(), width, after);
        const std::string format = std::string("(") + modes[gen.pick(0, 2)] + "I" + std::to_string(width) + ")";
        const item kind = kinds[gen.pick(0, 3)];
        // The two reads differ only in the character size, so any difference in code or bits comes
        // from the route taken.
        const outcome quick = read_one(record, format, kind, false), full = read_one(record, format, kind, true);
        ASSERT_EQ(quick, full) << '"' << record << "\" " << format << " kind " << static_cast<int>(kind) << ": rc "
                               << quick.rc << " vs " << full.rc;
    }
}

TEST(QuickRoute, RealFieldsAgreeWithTheFullRoute) {
    texts gen(44);
    const char *const modes[] = {"", "BZ,", "RU,", "RD,", "RZ,", "RN,", "RC,", "DC,", "2P,", "-3P,"};
    const char *const edits[] = {"F", "E", "D", "G", "EN", "ES"};
    for (int n = 0; n < 60000; ++n) {
        const std::string mode = modes[gen.pick(0, 9)];
        const int width = gen.pick(1, 40);
        // Drawn without regard to the width, so edits such as F3.17 occur as well.
        const int d = gen.pick(0, 20);
        const std::string after = gen.chance(50) ? "" : gen.spaces(gen.pick(1, 9));
        // Under DC the text is written with a decimal comma to match the mode; in the other modes
        // a comma appears only as a flaw.
        const std::string record = record_of(gen.real(mode == "DC," ? ',' : '.'), width, after);
        const std::string format =
            "(" + mode + edits[gen.pick(0, 5)] + std::to_string(width) + "." + std::to_string(d) + ")";
        const item kind = gen.chance(70) ? item::r8 : item::r4;
        const outcome quick = read_one(record, format, kind, false), full = read_one(record, format, kind, true);
        ASSERT_EQ(quick, full) << '"' << record << "\" " << format << (kind == item::r8 ? " double" : " single")
                               << ": rc " << quick.rc << " vs " << full.rc;
    }
}

// The record end right after the field: the loads stay inside the record,
// as AddressSanitizer checks (each record is a heap block of its length).
TEST(QuickRoute, FieldsEndingTheRecord) {
    struct case_t {
        const char *record;
        const char *format;
        item what;
        // For four-byte items the upper half stays at the filler 0x5A5A5A5A, so 1E5 as a float,
        // 0x47C35000, is expected with that filler above it.
        outcome expected;
    } const cases[] = {
        {"7", "(I1)", item::i4, {0, 0x5A5A5A5A00000007u}},
        {"-12345678", "(I9)", item::i4, {0, 0x5A5A5A5AFF439EB2u}},
        {"   123456789012", "(I15)", item::i8, {0, 123456789012u}},
        {"-9223372036854775808", "(I20)", item::i8, {0, 0x8000000000000000u}},
        {"1.5", "(F3.0)", item::r8, {0, 0x3FF8000000000000u}},
        {"  -2.5000000000000000E+00", "(E25.16)", item::r8, {0, 0xC004000000000000u}},
        {"1E5", "(E3.0)", item::r4, {0, 0x5A5A5A5A47C35000u}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read_one(c.record, c.format, c.what, false), c.expected) << c.record;
        EXPECT_EQ(read_one(c.record, c.format, c.what, true), c.expected) << c.record;
    }
}

using korvo::format::record_field;

// Every run of digits, at every offset, with every character after it.
TEST(DigitRuns, AppendAndToEndMatchAPlainReading) {
    std::mt19937_64 rng(7);
    // '/' and ':' are the neighbours of '0' and '9' in ASCII, and the last two have the high bit
    // set; such characters are the likeliest to be mistaken for digits when several are tested at
    // once.
    const char enders[] = {' ', '.', 'E', '/', ':', '\0', '\x80', '\xFF'};
    for (int n = 0; n < 20000; ++n) {
        const int len = static_cast<int>(rng() % 22), lead = static_cast<int>(rng() % 9);
        std::string s(static_cast<size_t>(lead), 'x');
        for (int i = 0; i < len; ++i) s += static_cast<char>('0' + rng() % 10);
        const bool ended = rng() % 2 == 0;
        if (ended) s += enders[rng() % 8];
        // Without an ender these sevens lengthen the run, so the true count can exceed len; that
        // is why it is counted again below.
        s += std::string(rng() % 10, '7');
        const int64_t width = lead + len + (ended ? 1 : 0) + static_cast<int64_t>(rng() % 3);
        // The width may reach past the record, but the field is cut at its end. Digits behind the
        // field must not be counted even though the record holds them.
        const int64_t field = std::min<int64_t>(width, static_cast<int64_t>(s.size()));
        const record_field f{s.data(), field, static_cast<int64_t>(s.size())};
        // The plain reading.
        int64_t count = 0;
        uint64_t value = 0;
        while (lead + count < field && s[lead + count] >= '0' && s[lead + count] <= '9')
            value = value * 10 + static_cast<uint64_t>(s[lead + count++] - '0');
        uint64_t v = 0;
        ASSERT_EQ(korvo::format::append_digits(f, lead, v), count) << s << " " << field;
        // Nineteen digits always fit in 64 unsigned bits, while twenty may wrap, so longer runs
        // have only their count checked.
        if (count <= 19) {
            ASSERT_EQ(v, value) << s;
        }
        // The run must have 1 to 19 digits and stop exactly at the field's end. When the answer is
        // false, nothing is checked about w.
        const bool to_end = count >= 1 && count <= 19 && lead + count == field;
        uint64_t w = 0;
        ASSERT_EQ(korvo::format::digits_to_end(f, lead, w), to_end) << s << " " << field;
        if (to_end) {
            ASSERT_EQ(w, value) << s;
        }
    }
}

TEST(DigitRuns, LeadingDigitsAndSpaces) {
    for (int k = 0; k <= 8; ++k) {
        // Always eight characters, as many as one load takes: k = 3 gives "987/////", with count 3
        // and value 987.
        std::string s = std::string("98765432").substr(0, static_cast<size_t>(k)) + std::string(8 - k, '/');
        EXPECT_EQ(korvo::format::leading_digit_count(korvo::format::load_eight(s.data())), k) << s;
        // No value is asked for an empty run, and std::stoull would throw on the empty string.
        if (k > 0) {
            EXPECT_EQ(korvo::format::value_of_leading(korvo::format::load_eight(s.data()), k),
                      std::stoull(s.substr(0, static_cast<size_t>(k))));
        }
        // The blanks behind the 1 must not be counted. With k = 5, a width of 3 ends the skip at 3
        // and a width of 9 ends it at the 1, at position 5.
        const std::string spaced = std::string(static_cast<size_t>(k), ' ') + "1" + std::string(10, ' ');
        for (int64_t width = 0; width <= 12; ++width) {
            const record_field f{spaced.data(), width, static_cast<int64_t>(spaced.size())};
            EXPECT_EQ(korvo::format::skip_spaces(f, 0), std::min<int64_t>(k, width)) << k << " " << width;
        }
    }
}

}  // namespace
