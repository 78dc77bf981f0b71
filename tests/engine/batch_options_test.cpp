// The option record built from the user's choices, and the path a file goes by after its job.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "job/BatchOptions.h"
#include "job/Driver.h"

namespace varnok::test {
namespace {

// Each row pairs a user's choices with the record they must give. The choices come in as booleans
// and the record holds 0 or 1, so the expected flags are integers. A check overrides both radios:
// with overwrite on and same folder off it still gives overwrite 0 and same folder 1.
TEST(BatchOptions, OptionRecordFromTheChoices) {
    struct Case {
        int32_t kind;
        bool overwrite, sameFolder;
        std::u16string folder;
        int32_t wantOverwrite, wantSameFolder, wantFindPieces;
    };
    const Case cases[] = {
        {kScramble, true, false, u"", 1, 0, 0},
        {kScramble, false, true, u"", 0, 1, 0},
        {kScramble, false, false, u"/out", 0, 0, 0},
        {kScramble, true, false, u"/out", 1, 0, 0},  // a radio and a folder stand together
        {kRestore, true, false, u"", 1, 0, 1},
        {kRestore, false, false, u"/out", 0, 0, 1},
        // A check writes nothing, whatever the radios show.
        {kCheck, true, false, u"", 0, 1, 1},
        {kCheck, false, false, u"/out", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " overwrite " << c.overwrite
                                        << " same folder " << c.sameFolder);
        const EncDecOption option = BuildBatchOption({.kind = c.kind,
                                                      .password = u"pw",
                                                      .overwrite = c.overwrite,
                                                      .sameFolder = c.sameFolder,
                                                      .outputFolder = c.folder});
        EXPECT_EQ(option.kind, c.kind);
        // No row chooses a method, so the builder itself must fill in method three, for restores
        // and checks too.
        EXPECT_EQ(option.scrambleMethod, Method::Three);
        EXPECT_EQ(option.password, u"pw");
        EXPECT_EQ(option.overwrite, c.wantOverwrite);
        EXPECT_EQ(option.sameFolder, c.wantSameFolder);
        EXPECT_EQ(option.findPieces, c.wantFindPieces);
        // The folder goes through unchanged in every row, even for a check, whose same-folder flag
        // is 1 while the folder stays "/out".
        EXPECT_EQ(option.outputFolder, c.folder);
    }
}

// The job is always given /d/a.vnv, and a path comes back only when the file now goes by another
// name. The check row differs from the in-place restore only in its kind: both have the output
// path /d/a, but just the restore yields it.
TEST(BatchOptions, PathAfterJobRule) {
    EncDecWork work;
    struct Case {
        const char* what;
        int result;
        int32_t kind;
        bool overwrite;
        Method method;
        std::u16string outputPath;
        bool moved;
    };
    const Case cases[] = {
        {"in-place scramble", 1, kScramble, true, Method::Three, u"/d/a.vnv.vnv", true},
        {"in-place restore", 1, kRestore, true, Method::Three, u"/d/a", true},
        {"same name", 1, kRestore, true, Method::Three, u"/d/a.vnv", false},
        {"failure", 0, kScramble, true, Method::Three, u"/d/a.vnv", false},
        {"check", 1, kCheck, true, Method::Three, u"/d/a", false},
        {"new file", 1, kScramble, false, Method::Three, u"/d/a.vnv", false},
        {"older method in place", 1, kRestore, true, Method::Two, u"/d/b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One work record serves all rows, so it is cleared before the row's method and output
        // path are set, not after.
        work.Clear();
        work.method = c.method;
        work.outputPath = c.outputPath;
        EncDecOption option;
        option.overwrite = c.overwrite;
        const auto path = PathAfterJob(c.result, c.kind, option, work, u"/d/a.vnv");
        // Fatal on a mismatch, because the line below dereferences the optional, which must hold a
        // value there.
        ASSERT_EQ(path.has_value(), c.moved);
        if (c.moved) {
            EXPECT_EQ(*path, c.outputPath);
        }
    }
}

// The rule on a real in-place scramble and restore: the file's new names.
TEST(BatchOptions, PathAfterRealInPlaceJobs) {
    TempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 77));
    // The order matters: the restore works on the file the scramble left under its new name.
    for (const auto& [kind, from, to] : {std::tuple{kScramble, "a.bin", "a.bin.vnv"},
                                         std::tuple{kRestore, "a.bin.vnv", "a.bin"}}) {
        EncDecOption option = BuildBatchOption({.kind = kind, .overwrite = true});
        auto work = std::make_unique<EncDecWork>();
        work->Clear();
        // The work record keeps only a pointer, so the option must outlive the job; both are made
        // afresh for each pass.
        work->option = &option;
        work->workPath = U16(dir / from);
        CEncDec engine(work.get(), nullptr);
        const int result = ProcessFile(engine, *work);
        ASSERT_EQ(result, 1) << U8(work->resultText);
        // The path passed in is the one from before the job, although the file no longer has that
        // name.
        const auto path = PathAfterJob(result, kind, option, *work, U16(dir / from));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(U8(*path), dir / to);
        // The rule only computes a name; this confirms that the file on disk really has it.
        EXPECT_TRUE(Exists(dir / to));
    }
}

}  // namespace
}  // namespace varnok::test
