// The message tables: both languages complete, with the same insertions, the
// Japanese one valid Shift_JIS, and the texts that programs and the rest of
// the library rely on exactly as they stand.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

#include "diag/message.h"
#include "korvo/diag.h"

namespace {

using namespace korvo::diag;

// Insertion slots of a text: slot number -> letter, by the scanning rules of
// the expansion, plus whether the text numbers them.
struct insertions {
    // Ordered by slot number, which the gap check further down relies on when it walks the slots.
    std::map<int, char> slots;
    bool numbered = false;
    bool unnumbered = false;
    bool repeated = false;  // a slot named twice
    bool operator==(const insertions &) const = default;
};

insertions insertions_of(const char *text) {
    insertions result;
    // The last slot used; an unnumbered insertion takes the one after it.
    int last = 0;
    for (const char *p = text; *p;) {
        if (static_cast<unsigned char>(*p) & 0x80) {
            // Steps over a double-byte character whole, so its second byte is not read as text of
            // its own. If the text ends after the first byte, the step is one, which lands on the
            // terminator.
            p += p[1] ? 2 : 1;
            continue;
        }
        if (*p != '$') {
            ++p;
            continue;
        }
        char next = p[1];
        if (next == '\0') break;
        // "$ " and "$0" take no argument, so both bytes are passed over without using up a slot.
        if (next == ' ' || next == '0') {
            p += 2;
            continue;
        }
        if (next >= '1' && next <= '9') {
            // A digit with no letter after it ends the scan, since p[2] is then the terminator and
            // p + 3 would pass it.
            if (!p[2]) break;
            result.numbered = true;
            last = next - '0';
            // Has to come before the assignment below, which would make count nonzero every time.
            // In "$2C", 2 is the slot and C the letter, three bytes in all.
            result.repeated |= result.slots.count(last) != 0;
            result.slots[last] = p[2];
            p += 3;
        } else {
            result.unnumbered = true;
            // "$C is $D instead of $D" gives 1C, 2D, 3D. Only one letter is taken, so in "$IM" the
            // M stays ordinary text.
            result.slots[++last] = next;
            p += 2;
        }
    }
    return result;
}

std::string describe(const insertions &ins) {
    std::string s;
    // Message 3 prints as "1C 2D 3D ", in slot order rather than in the order of the text.
    for (auto [slot, letter] : ins.slots) s += std::to_string(slot) + letter + ' ';
    return s;
}

std::string shift_jis_to_utf8(const std::string &sjis, bool *ok = nullptr) {
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    // Three output bytes for each input byte are enough, as a Shift_JIS character becomes at most
    // three bytes of UTF-8; the extra 8 keep the buffer from being empty.
    std::vector<char> in(sjis.begin(), sjis.end()), out(sjis.size() * 3 + 8);
    char *src = in.data(), *dst = out.data();
    size_t src_left = in.size(), dst_left = out.size();
    // iconv returns -1 on failure and otherwise a count of irreversible conversions, so only -1
    // may be taken as an error. It also moves dst forward to the end of what was written.
    bool converted = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (ok) *ok = converted;
    // After a failure this is the part converted before the bad byte, so callers that care must
    // look at ok.
    return std::string(out.data(), dst);
}

// Shift_JIS as the expansion reads it: ASCII bytes, and double-byte
// characters of a lead byte 81-9F or E0-FC and a trail byte 40-7E or 80-FC.
// Single-byte katakana (A1-DF) are refused: the expansion takes every byte
// with the high bit set for the first of two.
bool valid_shift_jis(const std::string &text, size_t &where) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        where = i;
        if (c < 0x80) continue;
        if (!((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc))) return false;
        if (i + 1 == text.size()) return false;
        // Takes the second byte of the pair, while where keeps pointing at the first, the position
        // reported for a bad character.
        unsigned char t = static_cast<unsigned char>(text[++i]);
        if (!((t >= 0x40 && t <= 0x7e) || (t >= 0x80 && t <= 0xfc))) return false;
    }
    return true;
}

TEST(Catalogue, EveryMessageTakesTheSameInsertionsInBothLanguages) {
    for (int n = 0; n < message_count; ++n) {
        insertions en = insertions_of(english_messages[n]), ja = insertions_of(japanese_messages[n]);
        // Only the slots are compared, because a language may number them to suit its word order.
        // Message 48 reads I, C, V, V in English and $2C, $1I, $4V, $3V in Japanese, yet both give
        // 1I 2C 3V 4V, so one argument list serves both.
        EXPECT_EQ(en.slots, ja.slots)
            << "message " << n << ": English " << describe(en) << "/ Japanese " << describe(ja);
    }
}

TEST(Catalogue, EveryTextNamesItsSlotsConsistently) {
    // The letters accepted in any message; Q is let through below for two messages alone.
    const std::string letters = "CDEFGHILUVYZ";
    for (const auto *table : {english_messages, japanese_messages}) {
        for (int n = 0; n < message_count; ++n) {
            insertions ins = insertions_of(table[n]);
            // With both forms in one text, an unnumbered slot would depend on the numbered one
            // before it.
            EXPECT_FALSE(ins.numbered && ins.unnumbered) << "message " << n << " mixes the two forms";
            EXPECT_FALSE(ins.repeated) << "message " << n << " names a slot twice";
            int expected_slot = 1;
            for (auto [slot, letter] : ins.slots) {
                // Slots arrive in ascending order, so a gap shows at once: with 1 and 3, the
                // second step expects 2 and finds 3.
                EXPECT_EQ(slot, expected_slot++) << "message " << n << " leaves a slot out";
                bool known =
                    letters.find(letter) != std::string::npos || (letter == 'Q' && (n == 256 || n == 261));
                EXPECT_TRUE(known) << "message " << n << " uses the letter " << letter;
            }
            // A numbered slot is a single digit, so nine is the most a text can name.
            EXPECT_LE(ins.slots.size(), 9u) << "message " << n;
        }
    }
}

TEST(Catalogue, EnglishTextsAreAsciiAndJapaneseTextsAreShiftJis) {
    for (int n = 0; n < message_count; ++n) {
        // Stops the test on a null entry, since the checks below read through the pointer.
        ASSERT_NE(english_messages[n], nullptr);
        ASSERT_NE(japanese_messages[n], nullptr);
        EXPECT_NE(english_messages[n][0], '\0') << n;
        EXPECT_NE(japanese_messages[n][0], '\0') << n;
        for (const char *p = english_messages[n]; *p; ++p)
            EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << "message " << n;
        std::string ja = japanese_messages[n];
        size_t where = 0;
        EXPECT_TRUE(valid_shift_jis(ja, where)) << "message " << n << " at byte " << where;
        bool converted = false;
        // The byte ranges also admit pairs with no character assigned to them; the conversion
        // catches those.
        shift_jis_to_utf8(ja, &converted);
        EXPECT_TRUE(converted) << "message " << n;
    }
}

// Serves both tables; number is the index into the message table, so rows may skip messages.
struct row {
    int number;
    const char *text;
};

// Texts given verbatim for the English table.
const row english_rows[] = {
    {0, "$C"},
    {1, "Program terminated by fatal error\n"},
    {3, "Invalid procedure reference -\nActual argument for dummy argument $C is $D instead of $D"},
    {48, "Vector subscript for rank $I of $C has extent $V instead of $V"},
    {165, "Dimension $I of $C argument to intrinsic $C has extent $V  but $C argument extent is $V"},
    {166, "Unrecognised language setting for ORVFORTRAN_RUNTIME_LANGUAGE"},
    {177, "Object size of $V bytes is too big (the limit is $IM bytes)."},
    {251, "$1C overflow for $2V $3C $4V"},
    {256, "Overflow converting $1Q to $2C"},
    {261, "$1C overflow for $2C of $3Q"},
    {277, "Too many ($1I) instances of host $2C of internal procedure $3C already in existence"},
    {295,
     "Invalid reference to procedure $1C - Dummy argument $2C (number $3I) of type $4C has length type "
     "parameter "
     "$5C=$6V but the actual argument has $7C=$8V"},
    {320, "End of file on unit $I"},
    {324, "Program terminated by I/O error on unit $I ($U)"},
    {327, "Scratch file,"},
    {328, "Input_Unit,"},
    {329, "Output_Unit,"},
    {330, "Error_Unit,"},
    {331, "File=\"$C\","},
    {332, "Asynchronous,"},
    {333, "Formatted,"},
    {334, "Unformatted,"},
    {335, "Stream"},
    {336, "Sequential"},
    {337, "Direct"},
    {338, "*** Arithmetic exception: "},
    {344, " - aborting"},
    {349, "$C, line $I: Error occurred in $C"},
    {353, "Deallocation of Z'$1H'-Z'$2H' overlaps Z'$3H'-Z'$4H'"},
    {376, "Buffer overflow on output"},
    {460, "Expected '&' but found '$L' in NAMELIST input"},
    {466, "Unknown group object \"$C\" in input for NAMELIST/$C/"},
    {500, "SIGN= specifier must be  'PROCESSOR_DEFINED', 'PLUS' or 'SUPPRESS'"},
    {527, "Operating System reported error"},
    {542, "REWIND of defined input/output unit"},
    {543, "This is the last runtime error in English."},
};

TEST(Catalogue, EnglishTextsStandAsGiven) {
    for (const row &r : english_rows)
        EXPECT_STREQ(english_messages[r.number], r.text) << "message " << r.number;
}

// Texts given verbatim for the Japanese table (here in UTF-8).
const row japanese_rows[] = {
    {0, "$C"},
    {1, "致命的なエラーでプログラムが終了しました\n"},
    {3, "無効な手続き参照-\n仮引数$1Cの実引数が$3Dではなく$2Dです"},
    {48, "$2Cの$1I次元のベクトル添字の寸法が$4Vではなく$3Vです"},
    {251, "$2V$3C$4Vで$1Cオーバーフローが発生しました"},
    {277, "内部手続$3Cの親副プログラム$2Cの分身が既に$1I個あります"},
    {295,
     "手続き$1Cへの無効な参照が行われました - "
     "$4C型の仮引数$2C(第$3I番目)の長さ型パラメタ$5Cは$6Vですが実引数の$"
     "7Cが$8Vです"},
    {327, "一時ファイル,"},
    {328, "入力装置,"},
    {329, "出力装置,"},
    {330, "エラー装置,"},
    {331, "ファイル=\"$C\","},
    {332, "非同期,"},
    {333, "書式付き,"},
    {334, "書式無し,"},
    {335, "ストリーム"},
    {336, "順番"},
    {337, "直接"},
    {543, "This is the last runtime error in Japanese."},
};

TEST(Catalogue, JapaneseTextsStandAsGiven) {
    // The table holds Shift_JIS while the expected texts here are UTF-8, so the entry is converted
    // before comparing.
    for (const row &r : japanese_rows)
        EXPECT_EQ(shift_jis_to_utf8(japanese_messages[r.number]), r.text) << "message " << r.number;
}

TEST(Catalogue, Prefixes) {
    EXPECT_STREQ(english_prefix, "Runtime Error: ");
    // The exact bytes of the prefix, with no terminator, which is why the string below is built
    // with sizeof. The conversion after it checks the same prefix as readable characters.
    const unsigned char japanese[] = {0x8E, 0xC0, 0x8D, 0x73, 0x8E, 0x9E, 0x83,
                                      0x47, 0x83, 0x89, 0x81, 0x5B, 0x3A, 0x20};
    EXPECT_EQ(std::string(japanese_prefix),
              std::string(reinterpret_cast<const char *>(japanese), sizeof japanese));
    EXPECT_EQ(shift_jis_to_utf8(japanese_prefix), "実行時エラー: ");
}

TEST(Catalogue, TypeNames) {
    // Spot checks at fixed indices: an entry inserted or removed in the table shifts the later
    // names and fails here.
    EXPECT_STREQ(cdtype_name[0], "ERROR");
    EXPECT_STREQ(cdtype_name[3], "INTEGER(int32)");
    EXPECT_STREQ(cdtype_name[11], "derived-type");
    EXPECT_STREQ(cdtype_name[13], "LOGICAL(logical64)");
    EXPECT_STREQ(cdtype_name[15], "a label");
}

class Language : public ::testing::Test {
  protected:
    // The language is shared by the whole process, so it goes back to English even when a test
    // fails; otherwise later tests would see Japanese texts.
    void TearDown() override { __TAVf2003_rt_set_language(0); }
};

TEST_F(Language, OneSelectsJapaneseEveryOtherValueEnglish) {
    // Read before any setting is made, so this checks that English is the language at the start.
    EXPECT_EQ(rtmsg, english_messages);
    EXPECT_STREQ(current_prefix(), "Runtime Error: ");
    const struct {
        int32_t setting;
        bool japanese;
    } cases[] = {{1, true}, {0, false}, {1, true}, {2, false}, {1, true}, {-1, false}};
    for (auto c : cases) {
        __TAVf2003_rt_set_language(c.setting);
        // Compares pointers, not texts: rtmsg must be one of the two tables itself. The prefix and
        // message_text are checked as well, since all three have to follow the same switch.
        EXPECT_EQ(rtmsg, c.japanese ? japanese_messages : english_messages) << c.setting;
        EXPECT_EQ(current_prefix(), c.japanese ? japanese_prefix : english_prefix) << c.setting;
        EXPECT_STREQ(message_text(543), c.japanese ? "This is the last runtime error in Japanese."
                                                   : "This is the last runtime error in English.");
    }
}

}  // namespace
