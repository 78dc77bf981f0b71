// The Debian package CPack makes from this build tree (as scripts/package.sh does from its own):
// its relations to other packages, and the files that name installed programs, as the package
// holds them for the prefix /usr.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Installed.h"
#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// The comma-separated relations of a control field, each a group of alternatives.
std::vector<std::string> Relations(std::string field) {
    while (!field.empty() && field.back() == '\n') field.pop_back();
    std::vector<std::string> relations;
    for (size_t start = 0; start <= field.size();) {
        const size_t comma = std::min(field.find(", ", start), field.size());
        relations.push_back(field.substr(start, comma - start));
        start = comma + 2;
    }
    return relations;
}

bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const ProcessRun run = RunProcess({"cpack", "-G", "DEB", "--config",
                                           BuildDir() + "/CPackConfig.cmake", "-B", dir_->path()});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const ProcessRun list = RunProcess({"sh", "-c", "ls \"$0\"/varnok_*.deb", dir_->path()});
        deb_ = list.out.substr(0, list.out.find('\n'));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static std::string Field(const std::string& name) {
        return RunProcess({"dpkg-deb", "-f", deb_, name}).out;
    }
    static std::string PackagedFile(const std::string& path) {
        return RunProcess({"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -xO \"$1\"", deb_,
                           "./" + path})
            .out;
    }

    static TempDir* dir_;
    static std::string deb_;
};
TempDir* Package::dir_ = nullptr;
std::string Package::deb_;

// A fresh system may have no font that covers Hangul: every Korean text would be empty boxes.
TEST_F(Package, DependsOnAHangulFontRecommendsNautilusPythonSuggestsThunarxPython) {
    ASSERT_FALSE(deb_.empty());
    const auto depends = Relations(Field("Depends"));
    EXPECT_TRUE(Holds(depends, "fonts-nanum | fonts-noto-cjk")) << Field("Depends");
    EXPECT_TRUE(Holds(depends, "qt6-translations-l10n")) << Field("Depends");
    const auto recommends = Relations(Field("Recommends"));
    EXPECT_TRUE(Holds(recommends, "python3-nautilus")) << Field("Recommends");
    // It brings Thunar along: never installed unasked.
    EXPECT_TRUE(Holds(Relations(Field("Suggests")), "thunarx-python")) << Field("Suggests");
}

TEST_F(Package, FilesNameTheProgramsBelowUsr) {
    ASSERT_FALSE(deb_.empty());
    const std::string action =
        PackagedFile("usr/share/file-manager/actions/varnok-scramble.desktop");
    EXPECT_NE(action.find("\nTryExec=/usr/bin/varnok\n"), std::string::npos) << action;
    for (const char* file : {"usr/share/nautilus-python/extensions/varnok_nautilus.py",
                             "usr/share/thunarx-python/extensions/varnok_thunar.py"}) {
        const std::string extension = PackagedFile(file);
        EXPECT_NE(extension.find("\nVARNOK = \"/usr/bin/varnok\"\n"), std::string::npos)
            << extension;
    }
    if (HasWindow()) {
        const std::string entry = PackagedFile("usr/share/applications/varnok.desktop");
        EXPECT_NE(entry.find("\nTryExec=/usr/bin/varnok\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("\nMimeType=application/x-varnok-scrambled;\n"), std::string::npos)
            << entry;
    }
}

}  // namespace
}  // namespace varnok::test
