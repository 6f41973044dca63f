// Output and ENDFILE after reading, on the same unit: the file position is
// where reading logically stopped, whatever the record reader took from the
// stream ahead of it (a carriage return, a byte that did not fit, the bytes
// a byte-order-mark check peeked).  Each case is run with a WRITE and with
// an ENDFILE after the READ, since both move back from the stream's offset
// to that position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "write_support.h"

namespace {

using namespace korvo::test;

struct read_then_write_case {
    const char *name;
    std::string contents;
    bool stream;                // ACCESS='STREAM', else sequential
    const char *encoding;       // ENCODING=, or null
    int64_t recl;               // RECL=, or 0
    int read_width;             // READ (A<width>)
    const char *read_advance;   // null: advancing
    int32_t read_code;          // what the READ gives
    std::string after_write;    // the file after WRITE (A) 'X' and CLOSE
    std::string after_endfile;  // the file after ENDFILE and CLOSE
};

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kFe = "\xFE";  // the first byte of a UTF-16 mark

const read_then_write_case cases[] = {
    {"MarkThenSequential", kUtf8Mark + "ab\ncd\n", false, "UTF-8", 0, 2, nullptr, 0, kUtf8Mark + "ab\nX\n",
     kUtf8Mark + "ab\n"},
    {"MarkThenStreamHeld", kUtf8Mark + "ab\ncd\n", true, "UTF-8", 0, 1, "NO", 0, kUtf8Mark + "aX\n",
     kUtf8Mark + "a"},
    {"CrLfStreamHeld", "ab\r\ncd\r\n", true, nullptr, 0, 1, "NO", 0, "aX\n", "a"},
    {"CrLfStreamHeldToItsEnd", "ab\r\ncd\r\n", true, nullptr, 0, 2, "NO", 0, "abX\n", "ab"},
    {"CrLfStreamAdvancing", "ab\r\ncd\r\n", true, nullptr, 0, 2, nullptr, 0, "ab\r\nX\n", "ab\r\n"},
    {"LoneCrIsData", "a\rb\ncd\n", true, nullptr, 0, 1, "NO", 0, "aX\n", "a"},
    {"LoneCrAtTheEnd", "ab\r", true, nullptr, 0, 1, "NO", 0, "aX\n", "a"},
    {"LastLineWithoutLf", "ab", true, nullptr, 0, 1, "NO", 0, "aX\n", "a"},
    {"MarkPeekedThatIsData", kFe + "b\ncd\n", false, nullptr, 0, 2, nullptr, 0, kFe + "b\nX\n", kFe + "b\n"},
    {"ShortFileInsideAMark", "\xEF\xBB", true, nullptr, 0, 1, "NO", 0, "\xEFX\n", "\xEF"},
    // After a failed READ: the byte that did not fit, or the bytes of a
    // mark refused for the encoding, were taken but never read.
    {"RecordTooLong", "abcdefgh\nij\n", false, nullptr, 4, 4, nullptr, 104, "abcdX\n", "abcd"},
    {"MarkOfAnotherEncoding", kUtf8Mark + "ab\n", true, "UTF-16", 0, 1, nullptr, 239,
     std::string("X\0\n\0", 4), ""},
};

class ReadThenWrite : public ::testing::TestWithParam<read_then_write_case> {
  protected:
    temp_dir dir;

    void open_and_read(const read_then_write_case &c) {
        write_file("f.txt", c.contents);
        const char *encoding = c.encoding != nullptr ? c.encoding : "DEFAULT";
        const specs s =
            c.stream ? specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}, {OPEN_ENCODING, encoding}}
                     : specs{{OPEN_ENCODING, encoding}};
        ASSERT_EQ(open_unit(21, "f.txt", s, c.recl != 0 ? &c.recl : nullptr).code, 0);
        const std::string format = "(A" + std::to_string(c.read_width) + ")";
        std::vector<item> got;
        const item like = A(std::string(static_cast<size_t>(c.read_width), '.'));
        ASSERT_EQ(read_statement(21, format, {like}, got, c.read_advance).code, c.read_code);
    }
};

TEST_P(ReadThenWrite, WriteGoesWhereReadingStopped) {
    const read_then_write_case &c = GetParam();
    open_and_read(c);
    EXPECT_EQ(write_statement(21, "(A)", {A("X")}).code, 0);
    ASSERT_EQ(close_unit(21).code, 0);
    EXPECT_EQ(read_file("f.txt"), c.after_write);
}

TEST_P(ReadThenWrite, EndfileCutsWhereReadingStopped) {
    const read_then_write_case &c = GetParam();
    open_and_read(c);
    EXPECT_EQ(endfile_unit(21).code, 0);
    ASSERT_EQ(close_unit(21).code, 0);
    EXPECT_EQ(read_file("f.txt"), c.after_endfile);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadThenWrite, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<read_then_write_case> &info) {
                             return info.param.name;
                         });

}  // namespace
