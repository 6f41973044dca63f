// Messages cut to fit a short character variable: a Japanese text never
// ends in half a Shift_JIS character, and a zero character inserted by `$L`
// neither shows nor cuts the rest of the message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diag/message.h"
#include "korvo/diag.h"
#include "korvo/format.h"
#include "korvo/records.h"

namespace {

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The message as rtstring writes it into a variable of `length` bytes.
std::string into(int64_t length, int32_t number, const char *insertion) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\x7f');
    __TAVf2003_rtstring(buffer.data(), length, number, insertion, insertion, insertion);
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\x7f') << "written past the variable";
    return std::string(buffer.data(), static_cast<size_t>(length));
}

class JapaneseCut : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override { __TAVf2003_rt_set_language(1); }
    void TearDown() override { __TAVf2003_rt_set_language(0); }
};

// Every length from one byte to the whole text: the start of the whole text,
// except that a lead byte whose trail did not fit is a blank.
TEST_P(JapaneseCut, EveryLengthEndsOnAWholeCharacter) {
    const int32_t number = GetParam();
    const std::string whole = into(400, number, "X");
    const size_t text_len = whole.find_last_not_of(' ') + 1;
    for (size_t length = 1; length <= text_len; ++length) {
        SCOPED_TRACE(length);
        const std::string cut = into(static_cast<int64_t>(length), number, "X");
        size_t i = 0;
        while (i < length) {
            if (lead_byte(static_cast<unsigned char>(whole[i]))) {
                if (i + 1 < length) {
                    EXPECT_EQ(cut.substr(i, 2), whole.substr(i, 2));
                    i += 2;
                } else {
                    EXPECT_EQ(cut[i], ' ');
                    ++i;
                }
            } else {
                EXPECT_EQ(cut[i], whole[i]);
                ++i;
            }
        }
    }
}

// Messages with double-byte text at their start, middle and end, and with
// insertions between.
INSTANTIATE_TEST_SUITE_P(Messages, JapaneseCut, ::testing::Values(1, 2, 301, 302, 391, 393, 543),
                         [](const auto &info) { return "Message" + std::to_string(info.param); });

TEST(JapaneseCutPrefix, TheFullLengthIsNotTouched) {
    __TAVf2003_rt_set_language(1);
    const std::string whole = into(400, 301, "X");
    const size_t text_len = whole.find_last_not_of(' ') + 1;
    EXPECT_EQ(into(static_cast<int64_t>(text_len), 301, "X"), whole.substr(0, text_len));
    __TAVf2003_rt_set_language(0);
}

// English texts are cut byte by byte as before, whatever bytes an insertion
// brings.
TEST(EnglishCut, BytesAboveSevenBitsInAnInsertionStay) {
    EXPECT_EQ(into(3, 0, "ab\x83\x41"), "ab\x83");
}

std::string iomsg_of_empty_format(bool compiled) {
    char iomsg[80];
    std::memset(iomsg, '#', sizeof iomsg);
    io_context ctx{};
    ctx.cond_flags = KORVO_COND_ERR;
    ctx.iomsg = iomsg;
    ctx.iomsg_len = sizeof iomsg;
    const int32_t rc = compiled ? __TAVf2003_establish_format_internal(&ctx, "", 0, 2)
                                : __TAVf2003_establish_format(&ctx, "", 0, 2);
    EXPECT_EQ(rc, 115);
    return std::string(iomsg, sizeof iomsg);
}

// The empty format's insertion shows nothing; the rest of the text stays.
TEST(EmptyFormatMessage, IomsgKeepsTheWholeText) {
    const std::string expected = "Format specification begins with '' instead of left parenthesis";
    for (bool compiled : {false, true}) {
        SCOPED_TRACE(compiled);
        const std::string iomsg = iomsg_of_empty_format(compiled);
        EXPECT_EQ(iomsg, expected + std::string(80 - expected.size(), ' '));
    }
}

TEST(EmptyFormatMessage, AZeroCharacterInsertsNothingOnAStreamEither) {
    char *data = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&data, &size);
    korvo::diag::rt_message(stream, nullptr, 391, 0);
    std::fclose(stream);
    EXPECT_EQ(std::string(data, size), "Format specification begins with '' instead of left parenthesis\n");
    std::free(data);
}

TEST(EmptyFormatMessage, OtherCharactersStillShow) {
    char buffer[40];
    __TAVf2003_rtstring(buffer, sizeof buffer, 391, 'I');
    EXPECT_EQ(std::string(buffer, 36), "Format specification begins with 'I'");
}

}  // namespace
