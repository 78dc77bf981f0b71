/*
 * Runs ls and bash as child processes and cuts their output back into words. Both results pass
 * through Split, which is told the terminator to expect: a newline from ls, a NUL from bash. A
 * nonzero exit or an unterminated tail fails the running test, but the words found are still
 * returned.
 */
#include "ShellWords.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Process.h"

namespace varnok::test {

namespace {

std::vector<std::string> Split(const std::string& text, char end) {
    std::vector<std::string> parts;
    // A terminator ends an item, even an empty one: "a\n\nb\n" gives "a", "" and "b".
    for (size_t start = 0; start < text.size();) {
        const size_t stop = text.find(end, start);
        if (stop == std::string::npos) {
            ADD_FAILURE() << "unterminated: " << Visible(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string> LsWords(const std::string& folder, const std::vector<std::string>& names) {
    // -U keeps the order of the arguments; each word is one line, as ls quotes a newline.
    std::vector<std::string> argv = {"ls", "-dU", "--quoting-style=shell-escape", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    const ProcessRun run =
        RunProcess(argv, {.env = {{"LC_ALL", "C.UTF-8"}}, .workingDirectory = folder});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Split(run.out, '\n');
}

std::vector<std::string> BashReadBack(const std::vector<std::string>& words,
                                      const std::string& folder) {
    std::string script = "printf '%s\\0'";
    // The words go in unquoted, so bash expands them; without any, printf still writes one NUL,
    // which reads back as one empty name.
    for (const std::string& word : words) script += " " + word;
    const ProcessRun run = RunProcess({"bash", "-c", script}, {.workingDirectory = folder});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Split(run.out, '\0');
}

bool ReadsBackAs(const std::string& word, const std::string& name) {
    return BashReadBack({word}) == std::vector<std::string>{name};
}

std::string Visible(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        // Unsigned, so that %02x turns 0xe9 into e9; a negative char would widen to ffffffe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace varnok::test
