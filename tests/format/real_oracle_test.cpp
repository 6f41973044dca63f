// Real output against another compiler's runtime (gfortran): a fixed-seed
// set of single and double values of every magnitude under F, E, Ew.dEe, D,
// ES, EN and G with widths, scale factors, SP, DC and every rounding edit,
// written by both and compared field for field.  The cases run once under
// each floating-point rounding mode of the calling program, which must not
// change a single character.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "korvo/decimal.h"
#include "real_write_support.h"

namespace korvo::real_test {
namespace {

// One edit descriptor before any prefix is added. all_cases picks one entry of scale_factors by
// index modulo its size, so the list must hold at least one value. ES and EN carry only 0, since a
// scale factor has no effect on them.
struct base_edit {
    const char *name;  // F, E, D, ES, EN, G
    int32_t w, d, e;   // e < 0: no Ee
    std::vector<int32_t> scale_factors;
};

const base_edit kEdits[] = {
    {"F", 8, 3, -1, {0, 2, -3}},
    {"F", 10, 0, -1, {0, 1}},
    {"F", 20, 6, -1, {0, -1}},
    {"F", 0, 3, -1, {0}},
    {"F", 5, 2, -1, {0}},
    {"F", 12, 10, -1, {0}},
    {"F", 30, 20, -1, {0, 3}},
    {"F", 1, 0, -1, {0}},
    {"F", 3, 1, -1, {0}},
    {"F", 0, 0, -1, {0}},
    {"F", 25, 16, -1, {0}},
    {"F", 40, 30, -1, {0}},
    {"E", 12, 4, -1, {0, 1, -2, 2, 3, -1}},
    {"E", 24, 16, -1, {0, 1, 5, -4}},
    {"E", 10, 3, 1, {0, 1}},
    {"E", 12, 4, 3, {0, 2}},
    {"E", 15, 6, 4, {0, -3}},
    {"E", 9, 2, -1, {0, 1, -1}},
    {"E", 7, 1, -1, {0, 1, 2}},
    {"E", 50, 39, -1, {0, 1}},
    {"D", 14, 5, -1, {0, 1, 3}},
    {"D", 25, 16, -1, {0, -2}},
    {"ES", 24, 16, -1, {0}},
    {"ES", 12, 4, -1, {0}},
    {"ES", 10, 3, 3, {0}},
    {"ES", 8, 1, -1, {0}},
    {"EN", 12, 3, -1, {0}},
    {"EN", 15, 6, -1, {0}},
    {"EN", 10, 2, 3, {0}},
    {"EN", 9, 1, -1, {0}},
    {"EN", 24, 15, -1, {0}},
    {"G", 12, 4, -1, {0, 1, -1}},
    {"G", 24, 16, -1, {0, 2}},
    {"G", 10, 3, -1, {0}},
    {"G", 15, 6, 3, {0, 1}},
    {"G", 8, 2, -1, {0}},
    {"G", 14, 7, -1, {0}},
    {"G", 30, 20, -1, {0}},
    {"G", 6, 1, -1, {0}},
};

// The order is relied on elsewhere: exclusion takes indices 0 and 1 as rounding to nearest, 2 and
// 3 as up and down, and everything from 2 on as directed, RC included. The modes table in g_decade
// is indexed the same way. Each entry ends in its comma so that format_of can simply append it.
const char *const kRoundings[] = {"", "RN,", "RU,", "RD,", "RZ,", "RC,"};

struct oracle_case {
    bool single;
    // The bit pattern rather than a value, so that negative zero and NaN reach both runtimes
    // unchanged. A single occupies the low 32 bits.
    uint64_t bits;
    std::string format;
    // Points into kEdits, which is static and outlives the cases.
    const base_edit *edit;
    int32_t k;
    int rounding;  // index into kRoundings
};

// A single is widened to double exactly, so casting the result back to float yields the same item.
double value_of(const oracle_case &c) {
    return c.single ? std::bit_cast<float>(static_cast<uint32_t>(c.bits)) : std::bit_cast<double>(c.bits);
}

// The decade N of G editing as chosen by bounds computed in double
// arithmetic for rounding to nearest: 10^(N-1) - 0.5*10^(N-1-d) <= |x| <
// 10^N - 0.5*10^(N-d); -1 below 0.1 - 0.5*10^(-d-1), d + 1 above.
// For a single item the bounds are computed in single precision.
template <typename T>
int g_decade_by_bounds(T x, int d) {
    const T a = std::fabs(x);
    const T low = static_cast<T>(0.1) - static_cast<T>(0.5) * static_cast<T>(std::pow(10.0, -d - 1));
    if (a < low) return -1;
    // Bounds grow with N, so the first one above a is the decade. With d = 4 and a = 9.9999, N = 1
    // gives 10 - 0.0005 = 9.9995, which is too small, and N = 2 gives 99.995, so the result is 2:
    // four digits round the value to 10.00.
    for (int N = 0; N <= d; ++N)
        if (a <
            static_cast<T>(std::pow(10.0, N)) - static_cast<T>(0.5) * static_cast<T>(std::pow(10.0, N - d)))
            return N;
    return d + 1;
}

// The decade N of G editing on the value rounded to d significant digits in
// the case's rounding mode, from the exact formatter (clamped like the one
// above).
int g_decade(double x, const oracle_case &c) {
    const int d = c.edit->d;
    // With one digit before the point, d - 1 after it make d significant digits. This needs d >=
    // 1, which every G entry of kEdits has.
    const edit_operands ops{0, d - 1, 3, 1};
    // Translates the index into kRoundings to the formatter's own code, which is numbered
    // differently: RN, index 1, becomes 4 and RU, index 2, becomes 1.
    static const uint32_t modes[] = {0, 4, 1, 2, 3, 5};
    const real_mode mode{modes[c.rounding], 1, '.'};
    char text[128];
    __TAVf2003_dd_format_E(text, nullptr, &ops, &mode, 'E', sizeof text, x, 0);
    const std::string s(text, sizeof text);
    // The exponent is read back from the text, so x must be finite: a field without an E would
    // leave nothing to parse. exclusion checks this before calling.
    const size_t at = s.find('E');
    // The form has one digit before the point, so its exponent is one less than the decade: 12.34
    // is written with exponent +01 and has N = 2.
    const int N = std::stoi(s.substr(at + 1)) + 1;
    return N < 0 ? -1 : N > d ? d + 1 : N;
}

// What the compared runtimes may write differently, each with its reason;
// null for a case that must agree.
const char *exclusion(const oracle_case &c) {
    const std::string name = c.edit->name;
    const double x = value_of(c);
    const bool fast = c.rounding <= 1;
    if (name == "G" && c.edit->w == 0) return "G0: the processor chooses the generated width and form";
    if (!std::isfinite(x) && !fast && c.edit->w == 0)
        return "an infinity or NaN under a directed rounding mode at w = 0: spelled out in full here";
    const bool e_family = name == "E" || name == "D";
    // For k <= 0 the field has -k zeros after the point and d + k significant digits; for k > 0 it
    // has d + 1. E50.39 thus gives 39 digits without a scale factor and 40 with 1P, both still
    // compared.
    if (e_family && (c.k <= 0 ? c.edit->d + c.k : c.edit->d + 1) > 40)
        return "more than 40 significant digits in E: the digits beyond the 41st are zeros";
    if (name == "F" && c.edit->d > 344) return "more than 344 fraction digits in F: further digits are zeros";
    if (name == "F" && c.k != 0 && fast)
        return "F with a nonzero scale factor on the fast route: the value is scaled in rounded steps";
    // Faults of the other runtime, where its field is plainly wrong.
    // The other runtime works with about 17 significant digits of a double
    // and 9 of a single.
    const int digits = c.single ? 9 : 17;
    const bool up_or_down = c.rounding == 2 || c.rounding == 3;
    // The limit is the last place of the field moved down by the digits the other runtime keeps.
    // For F8.3 it is 10^(-3-17+1) = 1e-19 for a double and 1e-11 for a single.
    if (name == "F" && up_or_down && x != 0 && std::isfinite(x) &&
        std::fabs(x) * std::pow(10.0, c.k) < std::pow(10.0, -c.edit->d - digits + 1))
        return "RU and RD in F of a value whose first digit lies far below the field: the other runtime "
               "rounds it as zero";
    // The case does not record the sign mode, so it is recovered from the format text; nothing
    // else that format_of writes contains these two letters in a row.
    const bool plus = c.format.find("SP") != std::string::npos;
    const bool directed = c.rounding >= 2;
    if (name == "F" && c.edit->w == 0 && c.edit->d == 0 && directed && x != 0 && std::fabs(x) < 1 &&
        (x < 0 || plus))
        return "F0.0 under RU, RD or RZ of a signed value in (-1, 1): the other runtime writes asterisks "
               "into a "
               "minimal field";
    // EN puts up to three digits before the point, hence d + 3. EN15.6 needs nine, which excludes
    // singles but not doubles; EN24.15 needs 18 and is excluded for both.
    if (name == "EN" && c.edit->d + 3 > (c.single ? 8 : digits))
        return "EN with more significant digits than the other runtime converts (17 for a double, 9 for a "
               "single): it rounds the value twice";
    // The limit has to follow the item's own kind: a subnormal single becomes a normal number once
    // widened to double.
    const double smallest = c.single ? std::numeric_limits<float>::min() : std::numeric_limits<double>::min();
    if (name == "EN" && x != 0 && std::fabs(x) < smallest)
        return "EN of a subnormal value: the other runtime's last digit is not rounded on the exact value";
    if (name == "G" && directed && std::isfinite(x) && x != 0) {
        // p is the power of ten at or above |x|, and the test is on the relative distance to it.
        // For G10.3 the limit is 2 * 10^-2, so 990 (distance 0.01) is excluded and 970 (0.03) is
        // compared. With d = 1 the limit is 2, which takes in values anywhere in the decade.
        const double p = std::pow(10.0, std::ceil(std::log10(std::fabs(x))));
        if ((p - std::fabs(x)) / p < 2 * std::pow(10.0, 1 - c.edit->d))
            return "G under RU, RD, RZ or RC of a value just below a power of ten: the other runtime does "
                   "not "
                   "choose the form from the value rounded in that mode";
    }
    if (std::isinf(x) && x > 0 && c.format.find("SP") != std::string::npos && c.edit->w == 3)
        return "+infinity under SP in three characters: the other runtime drops the plus sign";
    // The bounds are evaluated in the item's own precision, because rounding in float can move a
    // bound past a neighbouring value.
    if (name == "G" && std::isfinite(x) && x != 0 &&
        (c.single ? g_decade_by_bounds(static_cast<float>(x), c.edit->d)
                  : g_decade_by_bounds(x, c.edit->d)) != g_decade(x, c))
        return "G of a value that the rounding mode or a bound computed in double arithmetic puts in the "
               "other form: the other runtime chooses by such bounds, for rounding to nearest";
    return nullptr;
}

std::vector<double> double_values() {
    // The engine's sequence is fixed by the C++ standard, and its raw output is used instead of a
    // distribution, whose results differ between libraries. Inserting a draw changes every random
    // value after it.
    std::mt19937_64 random(20261225);
    std::vector<double> v = {0.0,
                             1.0,
                             0.1,
                             0.5,
                             2.5,
                             1234.5,
                             0.125,
                             0.375,
                             9.995,
                             99.5,
                             999.96,
                             0.0996,
                             0.09996,
                             9.9999995,
                             999999.5,
                             0.0000005,
                             123456789.125,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // Exact ties at several places.
    for (int n = 0; n < 24; ++n) v.push_back(n + 0.5);
    // (2j + 1) / 2^(j + 1) has exactly j + 1 decimals, the last a 5, so it is a tie when rounded
    // to j places: j = 1 gives 0.75 and j = 2 gives 0.625.
    for (int j = 1; j <= 12; ++j) v.push_back(std::ldexp(static_cast<double>(2 * j + 1), -j - 1));
    // Powers of ten and their neighbours.
    for (int p = -40; p <= 40; ++p) {
        const double t = std::pow(10.0, p);
        v.insert(v.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, HUGE_VAL)});
    }
    for (int p : {-323, -320, -310, -300, -200, -100, 100, 200, 300, 308}) v.push_back(std::pow(10.0, p));
    // Subnormals.
    for (int i = 0; i < 24; ++i) v.push_back(std::bit_cast<double>(random() & ((uint64_t{1} << 52) - 1)));
    // Every binary exponent, random significands.
    for (int i = 0; i < 320; ++i) {
        // The remainder runs from 0 to 2046 and so leaves out 2047, the exponent of infinities and
        // NaNs.
        const uint64_t exponent = random() % 2047;
        v.push_back(std::bit_cast<double>((exponent << 52) | (random() & ((uint64_t{1} << 52) - 1))));
    }
    // Moderate values with few digits, where fields fit.
    for (int i = 0; i < 120; ++i) v.push_back(static_cast<double>(random() % 2000000) / 1024.0);
    // The size is taken before the loop because the vector grows inside it. The negated half also
    // supplies -0.0, -infinity and a NaN with its sign flipped.
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    return v;
}

std::vector<float> single_values() {
    std::mt19937 random(1225);
    std::vector<float> v = {0.0f,
                            1.0f,
                            0.1f,
                            0.5f,
                            2.5f,
                            1234.5f,
                            0.125f,
                            99.5f,
                            9.995f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    // The range starts among the subnormal singles and stops at 38 because 10^39 overflows a
    // float.
    for (int p = -40; p <= 38; ++p) {
        const float t = std::pow(10.0f, static_cast<float>(p));
        v.insert(v.end(), {t, std::nextafter(t, 0.0f), std::nextafter(t, HUGE_VALF)});
    }
    for (int i = 0; i < 150; ++i) {
        const uint32_t exponent = random() % 255;
        v.push_back(
            std::bit_cast<float>(static_cast<uint32_t>((exponent << 23) | (random() & ((1u << 23) - 1)))));
    }
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    return v;
}

std::string format_of(const base_edit &e, int32_t k, int rounding, bool plus, bool comma) {
    // For E12.4 with k = 1, RU, SP and DC the result is (RU,SP,DC,1P,'[',E12.4,']'). The closing
    // bracket keeps blanks at the end of a field from being trimmed with the rest of the record.
    std::string f = "(";
    f += kRoundings[rounding];
    if (plus) f += "SP,";
    if (comma) f += "DC,";
    if (k != 0) f.append(std::to_string(k)).append("P,");
    f.append("'[',").append(e.name).append(std::to_string(e.w)).append(".").append(std::to_string(e.d));
    if (e.e >= 0) f.append("E").append(std::to_string(e.e));
    f.append(",']')");
    return f;
}

std::vector<oracle_case> all_cases() {
    std::vector<oracle_case> cases;
    // Every value meets every edit once; the rounding, scale factor, SP and DC are rotated through
    // instead of multiplied out. For i = 1, j = 2 (F20.6) the rounding is 17 % 6 = 5, the scale
    // factor is entry 3 % 2 = 1, and both SP and DC apply: (RC,SP,DC,-1P,'[',F20.6,']').
    auto add = [&](bool single, uint64_t bits, size_t i) {
        for (size_t j = 0; j < std::size(kEdits); ++j) {
            const base_edit &e = kEdits[j];
            const int rounding = static_cast<int>((i * 7 + j * 5) % 6);
            const int32_t k = e.scale_factors[(i + j) % e.scale_factors.size()];
            const bool plus = (i + j) % 3 == 0, comma = (i * 3 + j) % 5 == 0;
            cases.push_back({single, bits, format_of(e, k, rounding, plus, comma), &e, k, rounding});
        }
    };
    // The index runs on from doubles into singles, so the rotation does not restart. With 1554
    // doubles, 802 singles and 39 edits there are 91884 cases.
    size_t i = 0;
    for (double x : double_values()) add(false, std::bit_cast<uint64_t>(x), i++);
    for (float x : single_values()) add(true, std::bit_cast<uint32_t>(x), i++);
    return cases;
}

#ifdef KORVO_REAL_ORACLE
constexpr const char *kOracle = KORVO_REAL_ORACLE;
#else
constexpr const char *kOracle = nullptr;
#endif

// The other runtime is run once for the whole suite, and its output is shared by the four
// rounding-mode tests through static members. The three vectors are parallel: entry i of each
// belongs to case i.
class AgainstOracle : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() {
        if (kOracle == nullptr || access(kOracle, X_OK) != 0) return;
        cases_ = all_cases();
        // Decided under the default rounding mode, before any test changes it.
        for (const oracle_case &c : cases_) excluded_.push_back(exclusion(c));
        // A writable array, because mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/korvo_real_oracle.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string in = std::string(dir) + "/cases", out = std::string(dir) + "/fields";
        {
            // The inner block closes the stream, which flushes the case file before the command
            // reads it.
            std::ofstream f(in);
            for (const oracle_case &c : cases_) {
                char head[32];
                // A double 1.0 becomes "8 3FF0000000000000 ". Passing bits keeps decimal input
                // conversion out of the comparison.
                std::snprintf(head, sizeof head, "%c %016" PRIX64 " ", c.single ? '4' : '8', c.bits);
                f << head << c.format << '\n';
            }
        }
        const std::string command = std::string(kOracle) + " < " + in + " > " + out;
        const int status = std::system(command.c_str());
        std::ifstream f(out);
        std::string line;
        while (std::getline(f, line)) expected_.push_back(line);
        // Files go before the directory, since rmdir removes only an empty one. The status is
        // checked after this so that a failed run is cleaned up too.
        std::remove(in.c_str());
        std::remove(out.c_str());
        rmdir(dir);
        ASSERT_EQ(status, 0);
        // Fields are matched to cases by line number alone, so a missing or extra line would shift
        // every later comparison.
        ASSERT_EQ(expected_.size(), cases_.size());
    }

    static std::vector<oracle_case> cases_;
    static std::vector<std::string> expected_;
    static std::vector<const char *> excluded_;
};

std::vector<oracle_case> AgainstOracle::cases_;
std::vector<std::string> AgainstOracle::expected_;
std::vector<const char *> AgainstOracle::excluded_;

TEST_P(AgainstOracle, EveryFieldAgrees) {
    if (kOracle == nullptr || access(kOracle, X_OK) != 0) GTEST_SKIP() << "gfortran is not installed";
    ASSERT_FALSE(cases_.empty());
    int compared = 0, excluded = 0, failed = 0;
    // Set only after the assertions above, which return early on failure. The loop has no early
    // exit either, so the mode is put back at its end.
    std::fesetround(GetParam());
    for (size_t i = 0; i < cases_.size(); ++i) {
        const oracle_case &c = cases_[i];
        if (excluded_[i] != nullptr) {
            ++excluded;
            continue;
        }
        const item it = c.single ? R(static_cast<float>(value_of(c))) : D(value_of(c));
        // The two remainders cycle independently, so text and edit-list formats are both paired
        // with both families of entry points.
        const written got = write_record(c.format, {it}, i % 2 == 0 ? form::text : form::edit_list,
                                         i % 3 == 0 ? family::dusty : family::standard, 900);
        const std::string &want = expected_[i];
        // When the other runtime reported an error, any nonzero code here counts as agreement and
        // the text is ignored. A normal line starts with the bracket from the format, so it cannot
        // be mistaken for one.
        const bool agrees = want.rfind("ERROR", 0) == 0 ? got.rc != 0 : got.rc == 0 && got.text == want;
        ++compared;
        // Only the first 60 disagreements are printed, but all of them are counted.
        if (!agrees && ++failed <= 60) {
            // The message is formatted under rounding to nearest so that the printed decimal value
            // does not depend on the mode under test, which is then restored for the next case.
            std::fesetround(FE_TONEAREST);
            ADD_FAILURE() << (c.single ? "single " : "double ") << std::hexfloat << value_of(c)
                          << std::defaultfloat << " (" << value_of(c) << ") " << c.format
                          << "\n  oracle: " << want << "\n  korvo:  " << got.text << " rc " << got.rc;
            std::fesetround(GetParam());
        }
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(failed, 0) << "of " << compared << " compared (" << excluded << " excluded)";
    // Guards against exclusions growing until the test passes with little left to compare.
    EXPECT_GT(compared, 20000);
}

INSTANTIATE_TEST_SUITE_P(CallerRounding, AgainstOracle,
                         ::testing::Values(FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Test names must be unique, so a further rounding mode needs its own
                             // case here; otherwise it would share the default name.
                             switch (info.param) {
                                 case FE_UPWARD:
                                     return std::string("upward");
                                 case FE_DOWNWARD:
                                     return std::string("downward");
                                 case FE_TOWARDZERO:
                                     return std::string("toward_zero");
                                 default:
                                     return std::string("to_nearest");
                             }
                         });

}  // namespace
}  // namespace korvo::real_test
