// How varnok-cli quotes a printed path, judged by the real `ls --quoting-style=shell-escape`
// (C.UTF-8 locale) and by bash reading the word back. Every name here is a real file in a
// temporary folder, so that ls prints its own word for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "OutputQuoting.h"
#include "ShellWords.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// Creates each name (with its folders) in `dir`.
void CreateFiles(const TempDir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            mkdir((dir / name.substr(0, slash)).c_str(), 0755);
        }
        WriteFile(dir / name, Bytes());
    }
}

std::vector<std::string> Quoted(const std::vector<std::string>& names) {
    std::vector<std::string> words;
    for (const std::string& name : names) words.push_back(console::QuoteForOutput(name));
    return words;
}

TEST(OutputQuoting, EveryNameIsQuotedByteForByteAsLsQuotesIt) {
    const std::vector<std::string> names = {
        // Nothing to quote.
        "plain.bin",
        "-starts-with-dash",
        "a%b+c,d-e.f:g@h]i_j",
        "x#y~z",
        "변조완료.bin",
        "\xc2\xa0no-break-space",
        "\xe2\x80\x8bzero-width-space",
        "e\xcc\x81",
        "😀",
        "\xee\x80\x80private-use",
        "{x}",
        "{}",
        "x}",
        "{a..}",
        "{a..b.}",
        "{1..3000000000}",
        // Every C escape, other control bytes, DEL, C1 controls.
        "\a",
        "\b",
        "\t",
        "\n",
        "\v",
        "\f",
        "\r",
        "a\ab\bc\td\ne\vf\fg\rh",
        "\x1b[31mred",
        "x\x01y\x1fz",
        "\x7f",
        "del\x7f",
        "\xc2\x80",
        "next\xc2\x85line",
        "\xc2\x9f",
        "한\n글",
        // Unicode that does not print: line and paragraph separators, unassigned, nonchar.
        "\xe2\x80\xa8",
        "a\xe2\x80\xa9"
        "b",
        "\xcd\xb8unassigned",
        "\xef\xbf\xbe",
        // Bytes that are not UTF-8: stray, cut at the end, cut before ASCII, overlong,
        // a surrogate, beyond U+10FFFF.
        "\xff",
        "latin1 caf\xe9",
        "cut\xe4\xb8",
        "\xe4\xb8"
        "a",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        // Every character special to a shell, alone and inside a name.
        " ",
        "a b",
        "변조 파일",
        "!",
        "a!b",
        "\"",
        "a\"b",
        "#",
        "#lead",
        "$",
        "$HOME",
        "&",
        "a&b",
        "'",
        "(",
        ")",
        "a(b)",
        "*",
        "*.bin",
        ";",
        "a;b",
        "<",
        ">",
        "a>b",
        "?",
        "a?b",
        "[",
        "a[b",
        "\\",
        "a\\b",
        "]",
        "^",
        "a^b",
        "`",
        "`id`",
        "{",
        "|",
        "a|b",
        "}",
        "~",
        "~lead",
        "=",
        "=lead",
        "a=b",
        "trail=",
        // Single quotes: in double quotes when nothing else needs quoting.
        "it's",
        "it's é",
        "~it's",
        "#it's",
        "it's 한글",
        "it's#",
        "{it's",
        "it's?",
        "it's=",
        "it's\\",
        "''",
        "a'b'c",
        // Quotes with escapes, and the extra pair of empty quotes ls writes before a plain
        // first character when the name ends in an escape.
        "it's\n",
        "a\nb'c",
        "a\n'b",
        "'\n",
        "\na'",
        "\t'x",
        "it's\x7f",
        "it's\xff",
        // The names that started this: a name spelled like a quoted word, its twin with a real
        // newline, a command substitution, a TAB and a newline.
        "'x'$'\\n''y.bin'",
        "x\ny.bin",
        "z$(touch X).bin",
        "a\tb\tc",
        "$HOME\n`x`",
        // Paths with a folder part print as one word, as `ls -d DIR/NAME` prints them.
        "d/#x",
        "d/~x",
        "#d/x",
        "~d/x",
        "sub dir/x",
        "d/{",
        "d/it's",
        "d/x=",
        "d/a\nb",
        "한/x y",
    };
    TempDir dir;
    CreateFiles(dir, names);
    const std::vector<std::string> lsWords = LsWords(dir.path(), names);
    ASSERT_EQ(lsWords.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(Visible(names[i]));
        EXPECT_EQ(console::QuoteForOutput(names[i]), lsWords[i]);
    }
    // Read back, they give every name and run nothing.
    EXPECT_EQ(BashReadBack(Quoted(names), dir.path()), names);
    EXPECT_FALSE(Exists(dir / "X"));
}

TEST(OutputQuoting, DiffersFromLsOnlyWhereTheWordOfLsDoesNotReadBack) {
    struct Case {
        std::string name;
        std::string word;  // printed here
    };
    const Case cases[] = {
        // A name with a single quote that starts and ends in an escape: ls 9.1 drops the '$' of
        // the first escape part ('\n'\'''$'\n'), which bash reads as a backslash and an n.
        {"\n'\n", "''$'\\n'\\'''$'\\n'"},
        {"\x1b[0m'\x7f", "''$'\\033''[0m'\\'''$'\\177'"},
        {"\xff'x\t", "''$'\\377'\\''x'$'\\t'"},
        // Names ls leaves bare that bash expands into other words.
        {"{a,b}", "'{a,b}'"},
        {"x{1..3}.bin", "'x{1..3}.bin'"},
        {"{a..c}", "'{a..c}'"},
        {"{,}", "'{,}'"},
        {"a{b}c,d}", "'a{b}c,d}'"},
    };
    TempDir dir;
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.name);
    CreateFiles(dir, names);
    const std::vector<std::string> lsWords = LsWords(dir.path(), names);
    ASSERT_EQ(lsWords.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Visible(c.name));
        EXPECT_EQ(console::QuoteForOutput(c.name), c.word);
        EXPECT_TRUE(ReadsBackAs(c.word, c.name));
        EXPECT_NE(lsWords[i], c.word);
        EXPECT_FALSE(ReadsBackAs(lsWords[i], c.name)) << "ls prints " << lsWords[i];
    }
}

// Names made of random pieces: special characters, escapes, quotes, braces, UTF-8 and bytes
// that are not UTF-8. Each word is the one ls prints unless bash cannot read that one back, and
// bash reads every word back as its name.
TEST(OutputQuoting, GeneratedNamesMatchLsWhereverItsWordReadsBack) {
    const std::vector<std::string> pieces = {
        "a",
        "Z",
        "0",
        "1",
        " ",
        "!",
        "\"",
        "#",
        "$",
        "%",
        "&",
        "'",
        "(",
        ")",
        "*",
        "+",
        ",",
        "-",
        ".",
        "..",
        ":",
        ";",
        "<",
        "=",
        ">",
        "?",
        "@",
        "[",
        "\\",
        "]",
        "^",
        "_",
        "`",
        "{",
        "|",
        "}",
        "~",
        "\a",
        "\b",
        "\t",
        "\n",
        "\v",
        "\f",
        "\r",
        "\x1b",
        "\x01",
        "\x7f",
        "\xc2\x85",
        "\xc2\xa0",
        "\xe2\x80\x8b",
        "\xe2\x80\xa8",
        "한",
        "\xcd\xb8",
        "\xff",
        "\xe4",
        "\xe4\xb8",
        "\xef\xbf\xbe",
        "😀",
        "{a,b}",
        "{1..3}",
        "{a..c}",
        "{,}",
        "{a..b.}",
    };
    std::mt19937 random(20261215);
    std::set<std::string> unique;
    while (unique.size() < 1500) {
        std::string name;
        const size_t count = 1 + random() % 5;
        for (size_t k = 0; k < count; ++k) name += pieces[random() % pieces.size()];
        if (name != "." && name != "..") unique.insert(name);
    }
    const std::vector<std::string> names(unique.begin(), unique.end());
    TempDir dir;
    CreateFiles(dir, names);
    const std::vector<std::string> lsWords = LsWords(dir.path(), names);
    ASSERT_EQ(lsWords.size(), names.size());
    const std::vector<std::string> words = Quoted(names);
    EXPECT_EQ(BashReadBack(words, dir.path()), names);
    size_t differing = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (words[i] == lsWords[i]) continue;
        ++differing;
        EXPECT_FALSE(ReadsBackAs(lsWords[i], names[i]))
            << Visible(names[i]) << ": printed " << words[i] << ", ls prints " << lsWords[i];
    }
    // The pieces hold names of both kinds that ls gets wrong; most names are printed as ls does.
    EXPECT_GT(differing, 0u);
    EXPECT_LT(differing, names.size() / 10);
}

}  // namespace
}  // namespace varnok::test
