// Item input against another compiler's runtime: a large fixed-seed set of
// integer, bit-pattern, logical and real fields (blanks, signs, BN and BZ,
// DC, implied decimal places, exponent forms, scale factors, 1 to 40
// digits, subnormals, values near overflow, halfway cases, every ROUND
// mode) is read by the oracle program and by the entry points; the results
// must agree in error-or-not and, after a good read, bit for bit.
//
// Where this library raises a condition by design the mapping is explicit:
// a finite value that overflows is an error in the processor-defined mode
// and for every single item (the other compiler stores an infinity).  The
// generator leaves out what the two read differently by design: a sign
// without digits, a mantissa without digits, signed bit patterns, '.' under
// DECIMAL=COMMA, exponents beyond 32 bits, blanks past the record end under
// BZ, and ROUND=COMPATIBLE at exact ties (which the other compiler rounds
// to even; so COMPATIBLE comes only with texts of more than 20 digits, which
// lie on no tie).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

struct oracle_case {
    std::string kind;  // i1 i2 i4 i8 l4 r4 r8
    std::string fmt;
    std::string record;
    bool finite_text = true;  // a real field that spells no infinity
};

class generator {
  public:
    explicit generator(uint64_t seed) : rng_(seed) {}

    std::vector<oracle_case> all() {
        std::vector<oracle_case> out;
        for (const char *k : {"i1", "i2", "i4", "i8"})
            for (int i = 0; i < 3000; ++i) out.push_back(integer_case(k));
        for (int i = 0; i < 1000; ++i) out.push_back(logical_case());
        for (const char *k : {"r4", "r8"})
            for (int i = 0; i < 12000; ++i) out.push_back(real_case(k));
        return out;
    }

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

    // Blanks between the characters of s (not before the first).
    std::string with_embedded_blanks(const std::string &s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            out.push_back(s[i]);
            if (i + 1 < s.size() && chance(8)) out.append(blanks(pick(1, 2)));
        }
        return out;
    }

    // The field filled to its width inside the record, so that no blank
    // comes from padding.
    oracle_case field(const std::string &kind, const std::string &prefix, const std::string &letter,
                      const std::string &text, const std::string &suffix = "") {
        const int w = static_cast<int>(text.size()) + pick(0, 3);
        std::string rec = text;
        // Under BZ blanks after the number would be digits of its exponent.
        if (chance(50) || prefix.find("BZ") != std::string::npos)
            rec = blanks(w - static_cast<int>(text.size())) + rec;
        else
            rec.append(blanks(w - static_cast<int>(text.size())));
        return {kind, "(" + prefix + letter + std::to_string(w) + suffix + ")", rec};
    }

    oracle_case integer_case(const std::string &kind) {
        const int bits = kind == "i1" ? 8 : kind == "i2" ? 16 : kind == "i4" ? 32 : 64;
        const std::string prefix = chance(30) ? "BZ," : "";
        int64_t lo = bits == 64 ? INT64_MIN : -(int64_t{1} << (bits - 1));
        int64_t hi = bits == 64 ? INT64_MAX : (int64_t{1} << (bits - 1)) - 1;
        const int form = pick(0, 9);
        if (form < 6) {
            // I: a value of the kind, an extreme, or one past it.
            std::string digits;
            bool negative;
            if (chance(15)) {
                const bool low = chance(50);
                const int64_t v = low ? lo : hi;
                negative = low;
                uint64_t mag = low ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                if (chance(50)) ++mag;
                digits = std::to_string(mag);
            } else {
                const int64_t v = std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
                negative = v < 0;
                digits = std::to_string(negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
                if (chance(5)) digits.append(std::to_string(pick(0, 99)));
            }
            std::string text(negative ? "-" : chance(20) ? "+" : "");
            if (chance(10)) text.append("00");
            text.append(with_embedded_blanks(digits));
            if (chance(4)) text[static_cast<size_t>(pick(0, static_cast<int>(text.size()) - 1))] = 'x';
            return field(kind, prefix, "I", text);
        }
        // B, O, Z: the kind's bits, sometimes one more digit.
        const int radix = form == 6 ? 2 : form < 9 ? 8 : 16;
        uint64_t v = rng_();
        if (bits < 64) v &= (uint64_t{1} << bits) - 1;
        std::string digits;
        do {
            digits = std::string(1, "0123456789abcdef"[v % radix]) + digits;
            v /= radix;
        } while (v != 0);
        if (chance(10)) digits = "1" + digits;
        if (chance(10)) digits = "000" + digits;
        if (radix == 16 && chance(50))
            for (char &c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string text = with_embedded_blanks(digits);
        if (chance(4)) text.back() = radix == 16 ? 'g' : '9';
        return field(kind, prefix, radix == 2 ? "B" : radix == 8 ? "O" : "Z", text);
    }

    oracle_case logical_case() {
        static const char *const tokens[] = {"T", "F", ".TRUE.", ".false.", "t", "Fxyz", ".T", "x", "True", ".F."};
        std::string text = blanks(pick(0, 2)) + tokens[pick(0, 9)];
        return field("l4", "", "L", text);
    }

    // Digits of a significand: random, or the exact digits of a halfway
    // point of the kind (cut or raised at 40 digits).
    std::string real_digits(bool single, int &exponent10, bool &tie) {
        tie = false;
        if (chance(15)) {
            const long double a = single ? static_cast<long double>(std::bit_cast<float>(
                                               static_cast<uint32_t>(rng_()) & 0x7F7FFFFFu))
                                         : static_cast<long double>(std::bit_cast<double>(rng_() & 0x7FEFFFFFFFFFFFFFu));
            const long double b = single ? std::nextafter(static_cast<float>(a), HUGE_VALF)
                                         : std::nextafter(static_cast<double>(a), HUGE_VAL);
            char buf[1300];
            std::snprintf(buf, sizeof buf, "%.1100Le", (a + b) / 2);
            std::string s(buf);
            const size_t e = s.find('e');
            exponent10 = std::atoi(s.c_str() + e + 1);
            std::string d = s.substr(0, 1) + s.substr(2, e - 2);
            d.erase(d.find_last_not_of('0') + 1);
            if (chance(50)) {
                tie = true;
            } else if (d.size() > 40) {
                d.resize(40);
            } else {
                d.append(40 - d.size() - 1, '0');
                d.push_back('1');
            }
            return d;
        }
        const int n = pick(1, 40);
        std::string d(1, static_cast<char>('1' + pick(0, 8)));
        for (int i = 1; i < n; ++i) d.push_back(static_cast<char>('0' + pick(0, 9)));
        const int range = pick(0, 9);
        if (single)
            exponent10 = range < 2 ? pick(-46, -37) : range < 3 ? pick(36, 38) : pick(-20, 20);
        else
            exponent10 = range < 2 ? pick(-324, -300) : range < 3 ? pick(300, 308) : pick(-40, 40);
        return d;
    }

    oracle_case real_case(const std::string &kind) {
        const bool single = kind == "r4";
        static const char *const rounds[] = {"", "RN,", "RU,", "RD,", "RZ,", "RC,"};
        const std::string round = rounds[pick(0, 5)];
        const bool bz = chance(20), dc = chance(10);
        const int scale = chance(20) ? pick(-2, 3) : 0;
        std::string prefix = round + (bz ? "BZ," : "") + (dc ? "DC," : "") +
                             (scale != 0 ? std::to_string(scale) + "P," : "");
        if (chance(3)) {
            static const char *const specials[] = {"NaN", "nan(abc)", "Inf", "-Infinity", "+inf"};
            oracle_case c = field(kind, round, "F", specials[pick(0, 4)], ".0");
            c.finite_text = false;
            return c;
        }
        int e10 = 0;
        bool tie = false;
        const std::string digits = real_digits(single, e10, tie);
        // A short decimal may be exactly halfway between two neighbours too.
        if ((tie || digits.size() <= 20) && round == "RC,") prefix = prefix.substr(3);
        // The decimal point somewhere in the digits, or none (then d applies).
        const int d = pick(0, 5);
        const bool point = chance(80);
        const bool exponent = !point || chance(80);
        const int at = point ? pick(0, static_cast<int>(digits.size())) : static_cast<int>(digits.size());
        std::string mantissa = digits.substr(0, static_cast<size_t>(at));
        if (point) {
            mantissa.push_back(dc ? ',' : '.');
            mantissa.append(digits.substr(static_cast<size_t>(at)));
        }
        if ((mantissa[0] == '.' || mantissa[0] == ',') && chance(50)) mantissa = "0" + mantissa;
        // The exponent that gives the value d1.d2... * 10^e10.
        int64_t x = e10 - (at - 1) + (point ? 0 : d);
        std::string text = mantissa;
        if (bz) text = with_embedded_blanks(text);
        if (exponent) {
            const int style = pick(0, 4);
            const std::string sign = x < 0 ? "-" : "+";
            const std::string mag = std::to_string(x < 0 ? -x : x);
            switch (style) {
                case 0:
                    text += "E" + sign + mag;
                    break;
                case 1:
                    text += "e" + (x < 0 ? sign : "") + mag;
                    break;
                case 2:
                    text += "D" + sign + mag;
                    break;
                default:
                    text += sign + mag;  // the sign alone starts the exponent
                    break;
            }
        } else if (scale != 0 || x != 0) {
            // Without an exponent the value is the digits at their place,
            // under the implied decimals and the scale factor: keep it small.
            text = digits.substr(0, std::min<size_t>(digits.size(), 12));
            if (bz) text = with_embedded_blanks(text);
        }
        if (chance(40))
            text = "-" + text;
        else if (chance(10))
            text = "+" + text;
        static const char *const letters[] = {"F", "E", "D", "G"};
        std::string suffix(".");
        suffix.append(std::to_string(d));
        return field(kind, prefix, letters[pick(0, 3)], text, suffix);
    }

    std::mt19937_64 rng_;
};

struct result {
    bool failed;
    std::string value;  // decimal integer, or the hexadecimal bits of a real
};

result ours(const oracle_case &c) {
    read_statement s({c.record}, c.fmt);
    EXPECT_EQ(s.established, 0) << c.fmt;
    char buf[40];
    int32_t rc;
    if (c.kind == "i1") {
        int8_t v = 85;
        rc = __TAVf2003_fmt_read_i1(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%d", v);
    } else if (c.kind == "i2") {
        int16_t v = 85;
        rc = __TAVf2003_fmt_read_i2(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%d", v);
    } else if (c.kind == "i4") {
        int32_t v = 85;
        rc = __TAVf2003_fmt_read_i(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%d", v);
    } else if (c.kind == "i8") {
        int64_t v = 85;
        rc = __TAVf2003_fmt_read_i4(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    } else if (c.kind == "l4") {
        int32_t v = 0;
        rc = __TAVf2003_fmt_read_l(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%d", v != 0 ? 1 : 0);
    } else if (c.kind == "r4") {
        float v = 7.0f;
        rc = __TAVf2003_fmt_read_r(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<uint32_t>(v));
    } else {
        double v = 7.0;
        rc = __TAVf2003_fmt_read_d(s.get(), &v);
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    }
    return {rc != 0, buf};
}

bool is_nan_bits(const std::string &kind, const std::string &hex) {
    const uint64_t b = std::strtoull(hex.c_str(), nullptr, 16);
    return kind == "r4" ? std::isnan(std::bit_cast<float>(static_cast<uint32_t>(b)))
                        : std::isnan(std::bit_cast<double>(b));
}
bool is_inf_bits(const std::string &kind, const std::string &hex) {
    const uint64_t b = std::strtoull(hex.c_str(), nullptr, 16);
    return kind == "r4" ? std::isinf(std::bit_cast<float>(static_cast<uint32_t>(b)))
                        : std::isinf(std::bit_cast<double>(b));
}

// The oracle's answers, one line per case, from a directory of its own.
std::vector<result> oracle(const std::vector<oracle_case> &cases) {
    char dir[] = "/tmp/korvo_read_oracle.XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    {
        std::ofstream f(in);
        for (const auto &c : cases) {
            char head[80];
            std::snprintf(head, sizeof head, "%-2s%-64s%6zu", c.kind.c_str(), c.fmt.c_str(), c.record.size());
            f << head << c.record << '\n';
        }
    }
    const std::string command = std::string(KORVO_READ_ORACLE) + " < " + in + " > " + out;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<result> r;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream ls(line);
        int failed = 0;
        std::string value;
        ls >> failed >> value;
        r.push_back({failed != 0, value});
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    return r;
}

TEST(AgainstAnotherCompiler, FixedSeedFields) {
#ifndef KORVO_READ_ORACLE
    GTEST_SKIP() << "no Fortran compiler to build the oracle";
#else
    const std::vector<oracle_case> cases = generator(20261225).all();
    const std::vector<result> want = oracle(cases);
    ASSERT_EQ(want.size(), cases.size());
    int failures = 0, compared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const oracle_case &c = cases[i];
        result expect = want[i];
        const bool real = c.kind[0] == 'r';
        if (real && !expect.failed && c.finite_text && is_inf_bits(c.kind, expect.value)) {
            // An overflow: an error for singles and in the processor-defined mode.
            const bool processor = c.fmt.find('R') == std::string::npos;
            if (c.kind == "r4" || processor) expect = {true, ""};
        }
        const result got = ours(c);
        bool ok = got.failed == expect.failed;
        if (ok && !got.failed) {
            ok = real && is_nan_bits(c.kind, expect.value) ? is_nan_bits(c.kind, got.value)
                                                           : got.value == expect.value;
        }
        ++compared;
        if (!ok && ++failures <= 30)
            ADD_FAILURE() << c.kind << " " << c.fmt << " [" << c.record << "]: ours " << got.failed << " "
                          << got.value << ", oracle " << expect.failed << " " << expect.value;
    }
    EXPECT_EQ(failures, 0) << "of " << compared;
#endif
}

}  // namespace
