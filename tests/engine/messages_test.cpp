// The check that ties a text naming a limit to the limit's constant.

#include "work/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "EngineRunner.h"
#include "work/JobOption.h"

namespace varnok::test {
namespace {

// The number must stand alone among digits: 259 sits inside 2590 and 1259, yet neither names it,
// while the Korean text does although a letter follows it directly. An empty text names nothing,
// and 0 is not found in a text without digits.
TEST(Messages, NamesNumberFindsTheNumberAsAWhole) {
    struct Case {
        std::u16string_view text;
        size_t number;
        bool names;
    };
    const Case cases[] = {
        {u"경로가 너무 깁니다.(최대 259자)", 259, true},
        {u"259 at the start", 259, true},
        {u"at the end 259", 259, true},
        {u"first 12 then 259", 259, true},
        {u"경로가 너무 깁니다.(최대 259자)", 260, false},
        {u"a longer number 2590", 259, false},
        {u"a longer number 1259", 259, false},
        {u"split 25 9", 259, false},
        {u"no digits at all", 0, false},
        {u"", 259, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(msg::NamesNumber(c.text, c.number), c.names)
            << U8(std::u16string(c.text)) << " / " << c.number;
    }
}

TEST(Messages, APathFieldTakesTheLongestPathAndNoMore) {
    // The limit is inclusive and counted in UTF-16 code units: exactly kLongestPath units fit, one
    // more does not.
    EXPECT_TRUE(FitsPathField(std::u16string(kLongestPath, u'x')));
    EXPECT_FALSE(FitsPathField(std::u16string(kLongestPath + 1, u'x')));
}

}  // namespace
}  // namespace varnok::test
