// Which unquoted words bash changes by brace expansion, judged by bash itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BraceExpansion.h"
#include "ShellWords.h"

namespace varnok::test {
namespace {

TEST(BraceExpansion, AgreesWithBash) {
    const std::vector<std::string> words = {
        // Lists: any ',' at the level of the braces, empty items too.
        "{a,b}",
        "x{a,b}y",
        "{,}",
        "{a,}",
        "a{b}c,d}",
        "{{a,b}",
        "{a{b,c}",
        "{a,b}}",
        // Sequences: numbers (signed, stepped) or single letters.
        "{1..3}",
        "{a..c}",
        "{z..a}",
        "{+1..-1}",
        "{A..z..5}",
        "{1..10..0}",
        "{a..b}x",
        "x{}y{1..2}",
        "{1..3{a,b}}",
        // Brace pairs bash keeps: no separator, a bad sequence, a sequence too long or out of
        // range, a "{}" at the start, a ".." right before the '}'.
        "{x}",
        "{}",
        "{},x}",
        "{a..}",
        "{..a}",
        "{a..b.}",
        "{1..a}",
        "{1..2..}",
        "{a..b..x}",
        "{ab..c}",
        "{1..3000000000}",
        "{9223372036854775808..1}",
        "{1..2..9223372036854775808}",
        "{a..b.}{x,y}",
        "{a..b.}x",
        "a{b",
        "a}b",
        "}{",
        "{{}}",
        "{é..f}",
        "a{},b}",
    };
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        const bool bashChangesIt = BashReadBack({word}) != std::vector<std::string>{word};
        EXPECT_EQ(console::BashExpandsBraces(word), bashChangesIt);
    }
}

}  // namespace
}  // namespace varnok::test
