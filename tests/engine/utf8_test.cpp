// The one UTF-8 decoder and encoder that every conversion of the programs goes through.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Text.h"

namespace varnok::test {
namespace {

using namespace std::string_view_literals;

// Well-formed sequences at the edges of each length and around the surrogates; each decodes to
// its code point and that code point encodes back to the same bytes.
struct WellFormed {
    // A view with its own length, because the first entry is a single zero byte, which a plain C
    // string would take for its end.
    std::string_view bytes;
    char32_t codePoint;
};

// The entries pair the last code point of one length with the first of the next, such as 0x7FF and
// 0x800. To work one out, join the payload bits: F0 9F 98 80 gives 0x1F000 + 0x600 + 0 = 0x1F600.
const WellFormed kWellFormed[] = {
    {"\0"sv, 0x0},
    {"A"sv, 0x41},
    {"\x7F"sv, 0x7F},
    {"\xC2\x80"sv, 0x80},
    {"\xDF\xBF"sv, 0x7FF},
    {"\xE0\xA0\x80"sv, 0x800},
    {"\xED\x9F\xBF"sv, 0xD7FF},
    {"\xEE\x80\x80"sv, 0xE000},
    {"\xEF\xBF\xBF"sv, 0xFFFF},
    {"\xF0\x90\x80\x80"sv, 0x10000},
    {"\xF0\x9F\x98\x80"sv, 0x1F600},
    {"\xF4\x8F\xBF\xBF"sv, 0x10FFFF},
};

TEST(Utf8, DecodesAndEncodesEachLength) {
    for (const WellFormed& c : kWellFormed) {
        const auto sequence = DecodeUtf8(c.bytes, 0);
        // Stops the test here on a refusal, as the lines below read the value inside the optional.
        ASSERT_TRUE(sequence.has_value()) << Hex8(c.codePoint);
        EXPECT_EQ(sequence->codePoint, c.codePoint);
        EXPECT_EQ(sequence->length, c.bytes.size()) << Hex8(c.codePoint);

        std::string out = "x";
        ASSERT_TRUE(AppendUtf8(c.codePoint, out)) << Hex8(c.codePoint);
        EXPECT_EQ(out.substr(1), c.bytes) << Hex8(c.codePoint);
        EXPECT_EQ(out[0], 'x');  // appended, not replaced
    }
}

TEST(Utf8, DecodesTheOneSequenceAtAPosition) {
    struct Case {
        std::string_view text;
        size_t at;
        char32_t codePoint;
        size_t length;
    };
    // Positions and lengths count bytes, not characters: in the third row the second three-byte
    // sequence starts at 3, and 3 + 3 is the end of the text.
    const Case cases[] = {
        {"ab\xC3\xA9"sv, 2, 0xE9, 2},
        {"\xC3\xA9z"sv, 0, 0xE9, 2},  // what follows is not part of it
        {"\xE2\x82\xAC\xE2\x82\xAC"sv, 3, 0x20AC, 3},
        {"\xC3\xA9z"sv, 2, 'z', 1},
    };
    for (const Case& c : cases) {
        const auto sequence = DecodeUtf8(c.text, c.at);
        ASSERT_TRUE(sequence.has_value()) << c.at;
        EXPECT_EQ(sequence->codePoint, c.codePoint) << c.at;
        EXPECT_EQ(sequence->length, c.length) << c.at;
    }
}

TEST(Utf8, RefusesMalformedSequences) {
    struct Case {
        const char* what;
        std::string_view text;
        size_t at;
    };
    // Overlong forms carry a value that fits in fewer bytes: C0 AF would give 0x2F, E0 9F BF 0x7FF
    // and F0 8F BF BF 0xFFFF. ED A0 80 would give 0xD800 and F4 90 80 80 0x110000, just past the
    // limit. In the cut rows the view ends early, so the decoder has to go by its size. The last
    // literal is written in two parts because "\x82A" would be read as one escape.
    const Case cases[] = {
        {"stray continuation byte", "\x80"sv, 0},
        {"continuation byte inside a sequence", "\xC3\xA9"sv, 1},
        {"invalid lead byte", "\xFF"sv, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80"sv, 0},
        {"overlong two bytes", "\xC0\xAF"sv, 0},
        {"overlong two bytes, largest", "\xC1\xBF"sv, 0},
        {"overlong three bytes", "\xE0\x9F\xBF"sv, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF"sv, 0},
        {"first surrogate", "\xED\xA0\x80"sv, 0},
        {"last surrogate", "\xED\xBF\xBF"sv, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80"sv, 0},
        {"largest four-byte form", "\xF7\xBF\xBF\xBF"sv, 0},
        {"two bytes cut short", "\xC3"sv, 0},
        {"three bytes cut short", "a\xE2\x82"sv, 1},
        {"four bytes cut short", "\xF0\x9F\x98"sv, 0},
        {"a character instead of a continuation",
         "\xE2\x82"
         "A"sv,
         0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeUtf8(c.text, c.at).has_value()) << c.what;
    }
}

TEST(Utf8, EncoderRefusesWhatHasNoUtf8Form) {
    // Both ends of the high and of the low surrogates, the first value past 0x10FFFF and the
    // largest a char32_t holds.
    for (const char32_t codePoint : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00},
                                     char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string out = "x";
        EXPECT_FALSE(AppendUtf8(codePoint, out)) << Hex8(codePoint);
        // A refusal must leave the string as it was, with no part of a sequence appended.
        EXPECT_EQ(out, "x") << Hex8(codePoint);
    }
}

}  // namespace
}  // namespace varnok::test
