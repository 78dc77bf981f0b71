// The helper Nemo's actions call: file:// URIs back to exact paths, one varnok run per file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FileUri.h"
#include "UriAction.h"

namespace varnok::integration {
namespace {

TEST(FileUri, DecodesLocalFileUris) {
    // Scheme and host are matched without regard to case, and hexadecimal digits may be of either
    // case. Escapes decode to single bytes that need not form UTF-8: %ff%FE gives the bytes FF FE,
    // and %25 gives a plain "%".
    const std::pair<const char*, std::string> cases[] = {
        {"file:///tmp/a.mkv", "/tmp/a.mkv"},
        {"file://localhost/tmp/a.mkv", "/tmp/a.mkv"},
        {"FILE://LocalHost/x", "/x"},
        {"file:/tmp/a", "/tmp/a"},
        {"file:///with%20space%20%27q%27%22%5C", "/with space 'q'\"\\"},
        {"file:///%ED%95%9C%EA%B8%80", "/한글"},
        {"file:///%ff%FE%0A%09%25", "/\xff\xfe\n\t%"},
        {"file:///raw$&'()*+,;=:@~!", "/raw$&'()*+,;=:@~!"},
    };
    for (const auto& [uri, path] : cases) {
        std::string decoded;
        EXPECT_TRUE(LocalPathFromFileUri(uri, decoded)) << uri;
        EXPECT_EQ(decoded, path) << uri;
    }
}

TEST(FileUri, RefusesWhatNamesNoLocalFile) {
    const char* cases[] = {
        "http:///tmp/a",          // another scheme
        "file://server/share/a",  // another host
        "file://localhostx/a",    // not localhost
        "file:relative",          // no absolute path
        "file://",                // nothing
        "file:///a%2Fb",          // an escaped '/' is no part of a name
        "file:///a%00b",          // nor is NUL
        "file:///a%4",            // cut escape
        "file:///a%zz",           // not hexadecimal
        "file:///a?b",            // query
        "file:///a#b",            // fragment
        "/tmp/a",                 // a path, not a URI
    };
    for (const char* uri : cases) {
        std::string decoded;
        EXPECT_FALSE(LocalPathFromFileUri(uri, decoded)) << uri;
    }
}

// Global because RecordRun is handed over as a plain function and has no fixture to write to.
// SetUp resets both variables, so no test sees another's runs.
std::vector<std::pair<std::string, std::string>> g_runs;
bool g_runResult = true;

// Takes the place of a real varnok run. The call is recorded before the result is returned, so
// runs that "fail" are listed too.
bool RecordRun(const std::string& switchArg, const std::string& path, std::FILE*) {
    g_runs.emplace_back(switchArg, path);
    return g_runResult;
}

class UriActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_runs.clear();
        g_runResult = true;
        err_ = std::tmpfile();
    }
    void TearDown() override { std::fclose(err_); }
    std::string Err() {
        // C requires repositioning between writing to a stream and reading from it; the rewind
        // does that and makes the text start at the first message.
        std::rewind(err_);
        std::string text;
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, err_)) > 0) text.append(buffer, n);
        return text;
    }
    std::FILE* err_ = nullptr;
};

TEST_F(UriActionTest, RunsVarnokForEachFileInTurnAndReportsTheOthers) {
    // The refused URI stands in the middle to show that the files after it still get their run.
    // The status is 1 although both runs succeeded.
    const int status = RunUriAction(
        {"/decrypt", "file:///a%20b.vnv", "smb://host/x.vnv", "file:///c.vnv"}, RecordRun, err_);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g_runs, (std::vector<std::pair<std::string, std::string>>{{"/decrypt", "/a b.vnv"},
                                                                        {"/decrypt", "/c.vnv"}}));
    EXPECT_NE(Err().find("not a local file's URI: smb://host/x.vnv"), std::string::npos);
}

// 0 means that every run succeeded, 1 that a run failed, and 2 that the call itself was wrong: no
// file, an unknown command or no arguments.
TEST_F(UriActionTest, ExitStatus) {
    EXPECT_EQ(RunUriAction({"/encrypt", "file:///a"}, RecordRun, err_), 0);
    g_runResult = false;
    EXPECT_EQ(RunUriAction({"/encrypt", "file:///a"}, RecordRun, err_), 1);
    // Forgets the two runs above, so that the last check speaks only of the wrong calls.
    g_runs.clear();
    EXPECT_EQ(RunUriAction({"/encrypt"}, RecordRun, err_), 2);
    EXPECT_EQ(RunUriAction({"/scramble", "file:///a"}, RecordRun, err_), 2);
    EXPECT_EQ(RunUriAction({}, RecordRun, err_), 2);
    EXPECT_TRUE(g_runs.empty());
}

// --offers runs nothing and answers whether a menu offers the command for all the files.
TEST_F(UriActionTest, OffersACommandOnlyForItsFiles) {
    // A name counts as scrambled when it ends in .vnv in any case. One file that does not fit is
    // enough for 1, as is a URI that is not local. Only the last part of the path matters, so
    // /d.vnv/a can be encrypted, and a file called just "vnv" has no such ending. Without files,
    // or with an unknown command, the answer is 2.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--offers", "/encrypt", "file:///a.mkv", "file:///b%20c"}, 0},
        {{"--offers", "/encrypt", "file:///a.mkv", "file:///b.mkv.vnv"}, 1},
        {{"--offers", "/encrypt", "file:///d/A.VnV"}, 1},
        {{"--offers", "/encrypt", "file:///d.vnv/a"}, 0},
        {{"--offers", "/decrypt", "file:///a.mkv.vnv", "file:///%ED%95%9C.VNV"}, 0},
        {{"--offers", "/decrypt", "file:///a.vnv", "file:///b.mkv"}, 1},
        {{"--offers", "/decrypt", "file:///vnv"}, 1},
        {{"--offers", "/decrypt", "smb://host/x.vnv"}, 1},
        {{"--offers", "/encrypt"}, 2},
        {{"--offers", "/scramble", "file:///a"}, 2},
    };
    for (const auto& c : cases) {
        // Names the case by its last argument.
        EXPECT_EQ(RunUriAction(c.args, RecordRun, err_), c.status) << c.args.back();
    }
    EXPECT_TRUE(g_runs.empty());
}

}  // namespace
}  // namespace varnok::integration
