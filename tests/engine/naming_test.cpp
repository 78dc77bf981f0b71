/*
 * Checks how a job chooses its output path and how it gathers the numbered pieces of a split file.
 * The Naming fixture fills a work record in the order a job would, opens the folders and calls
 * MakeOutputPath directly; the Pieces fixture does the same for FindPieces. Both leave the paths,
 * flags and result text in the work record, where the tests read them. Two tests also run whole
 * jobs to see that the decision about pieces reaches the user's message.
 */
#include "job/Naming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

// Becomes two flags in the work record: overwrite for the first, sameFolder for the second, and
// neither for the output folder.
enum class Mode { Overwrite, SameFolder, OutputFolder };

class Naming : public ::testing::Test {
protected:
    Naming() {
        // Work files belong in d and separate output in out, so the expected path alone shows
        // which folder was chosen.
        mkdir((dir / "d").c_str(), 0755);
        mkdir((dir / "out").c_str(), 0755);
    }

    // MakeOutputPath for a pass; returns its result and leaves outputPath/resultText in `work`.
    int Make(const std::string& workName, int32_t kind, Method method, Mode mode,
             int32_t isPieces = 0, int32_t firstOfTwoPasses = 0,
             const std::string& outputFolder = "") {
        option = EncDecOption();
        option.kind = kind;
        // Pieces are looked for only by a check or restore that is not the first of two passes; a
        // scramble never asks for them.
        option.findPieces = kind != kScramble && firstOfTwoPasses == 0 && isPieces;
        option.outputFolder = U16(outputFolder.empty() ? dir / "out" : outputFolder);
        // A new record for each call, so no path or text of an earlier case can pass for this
        // one's result.
        work = std::make_unique<EncDecWork>();
        work->Clear();
        work->option = &option;
        work->workPath = U16(dir / ("d/" + workName));
        work->method = method;
        work->isPieces = isPieces;
        work->overwrite = option.overwrite = mode == Mode::Overwrite;
        work->sameFolder = option.sameFolder = mode == Mode::SameFolder;
        // The folders as the job opens them when it begins: the job's kind then is a restore
        // for the check before one.
        work->folder = platform::OpenFolder(FolderOf(work->workPath));
        // Must come before OpenOutputFolder, which reads the job's option. A check that precedes a
        // restore is opened as a restore, because its output folder matters; a check on its own
        // stays a check.
        option.kind = kind == kCheck && firstOfTwoPasses ? kRestore : kind;
        OpenOutputFolder(*work);
        // The pass's kind, as the driver sets it before the pass.
        work->kind = kind;
        work->firstOfTwoPasses = firstOfTwoPasses;
        CEncDec engine(work.get(), nullptr);
        return MakeOutputPath(engine, *work);
    }

    std::string Output() const { return U8(work->outputPath); }

    TempDir dir;
    EncDecOption option;
    std::unique_ptr<EncDecWork> work;
};

TEST_F(Naming, OutputNameTable) {
    struct Case {
        std::string workName;
        int32_t kind;
        Method method;
        Mode mode;
        int32_t isPieces;
        std::string expected;  // relative to the test folder
    };
    // Method 3 adds and removes ".vnv". The older methods leave names alone, so restoring beside
    // the source needs "_dec" before the extension: report.doc becomes report_dec.doc, while in
    // place or in another folder it stays report.doc. A piece loses its number, and a plain check
    // keeps the work name.
    const Case cases[] = {
        {"photo.jpg", kScramble, Method::Three, Mode::Overwrite, 0, "d/photo.jpg.vnv"},
        {"photo.jpg", kScramble, Method::Three, Mode::SameFolder, 0, "d/photo.jpg.vnv"},
        {"photo.jpg", kScramble, Method::Three, Mode::OutputFolder, 0, "out/photo.jpg.vnv"},
        {"photo.jpg.vnv", kRestore, Method::Three, Mode::Overwrite, 0, "d/photo.jpg"},
        {"photo.jpg.vnv", kRestore, Method::Three, Mode::SameFolder, 0, "d/photo.jpg"},
        {"photo.jpg.vnv", kRestore, Method::Three, Mode::OutputFolder, 0, "out/photo.jpg"},
        {"report.doc", kRestore, Method::Two, Mode::Overwrite, 0, "d/report.doc"},
        {"report.doc", kRestore, Method::Two, Mode::SameFolder, 0, "d/report_dec.doc"},
        {"report.doc", kRestore, Method::Two, Mode::OutputFolder, 0, "out/report.doc"},
        {"report.doc", kRestore, Method::One, Mode::SameFolder, 0, "d/report_dec.doc"},
        {"report.doc", kRestore, Method::Earliest, Mode::Overwrite, 0, "d/report.doc"},
        {"movie.avi.001", kRestore, Method::Zero, Mode::SameFolder, 1, "d/movie.avi"},
        {"movie.avi.003", kRestore, Method::One, Mode::OutputFolder, 1, "out/movie.avi"},
        {"noext", kScramble, Method::Three, Mode::SameFolder, 0, "d/noext.vnv"},
        {"noext.vnv", kRestore, Method::Three, Mode::SameFolder, 0, "d/noext"},
        {"photo.jpg.vnv", kCheck, Method::Three, Mode::SameFolder, 0, "d/photo.jpg.vnv"},
    };
    for (const Case& c : cases) {
        // The work files are never created: the name is worked out from the path, and a result of
        // 1 shows that nothing stood in its way.
        ASSERT_EQ(Make(c.workName, c.kind, c.method, c.mode, c.isPieces), 1) << c.workName;
        EXPECT_EQ(Output(), dir / c.expected) << c.workName << " kind " << c.kind;
    }
    // A check that looks for pieces names no extension; a trailing '/' changes nothing.
    ASSERT_EQ(Make("movie.avi.002", kCheck, Method::Zero, Mode::SameFolder, 1), 1);
    // Piece 002 leads to the same name as 001 would, since only the number is dropped.
    EXPECT_EQ(Output(), dir / "d/movie.avi");
    ASSERT_EQ(Make("a.bin", kScramble, Method::Three, Mode::OutputFolder, 0, 0, dir / "out/"), 1);
    EXPECT_EQ(Output(), dir / "out/a.bin.vnv");
}

// Places files on some of the possible output names and expects a refusal exactly where the job
// would write onto one of them.
TEST_F(Naming, ExistingOutputsAreRefused) {
    WriteFile(dir / "d/photo.jpg.vnv", Bytes(1, 1));
    WriteFile(dir / "d/photo.jpg", Bytes(1, 1));
    WriteFile(dir / "d/report_dec.doc", Bytes(1, 1));
    // The link's target does not exist, so a test that follows links would call the name free. The
    // link itself still occupies it and must count.
    ASSERT_EQ(symlink("/nonexistent/target", (dir / "d/link.bin.vnv").c_str()), 0);
    struct Case {
        std::string workName;
        int32_t kind;
        Method method;
        Mode mode;
        int32_t firstOfTwoPasses;
        bool refused;
    };
    // The same source is refused in d and accepted in out, which is still empty. A plain check
    // passes although its output path is the existing work file, because it writes nothing. An
    // in-place restore by method 2 does not care about report_dec.doc, as it does not use that
    // name.
    const Case cases[] = {
        // The current method moves the file in place, so an existing name stops it even then.
        {"photo.jpg", kScramble, Method::Three, Mode::Overwrite, 0, true},
        {"photo.jpg", kScramble, Method::Three, Mode::OutputFolder, 0, false},
        {"link.bin", kScramble, Method::Three, Mode::SameFolder, 0, true},  // a dangling link
        // The check before a restore looks where the restore will write.
        {"photo.jpg.vnv", kCheck, Method::Three, Mode::Overwrite, 1, true},
        {"photo.jpg.vnv", kCheck, Method::Three, Mode::SameFolder, 1, true},
        {"photo.jpg.vnv", kCheck, Method::Three, Mode::OutputFolder, 1, false},
        {"photo.jpg.vnv", kCheck, Method::Three, Mode::SameFolder, 0, false},
        {"report.doc", kRestore, Method::Two, Mode::SameFolder, 0, true},
        {"report.doc", kRestore, Method::Two, Mode::Overwrite, 0, false},
    };
    for (const Case& c : cases) {
        const int result = Make(c.workName, c.kind, c.method, c.mode, 0, c.firstOfTwoPasses);
        EXPECT_EQ(result, c.refused ? 0 : 1) << c.workName << " kind " << c.kind;
        if (c.refused) {
            EXPECT_EQ(U8(work->resultText), U8(msg::kOutputExists));
        }
    }
    // The check before a restore passed for this folder in the table above. With the restored name
    // now taken there, the same call must be refused.
    WriteFile(dir / "out/photo.jpg", Bytes(1, 1));
    EXPECT_EQ(Make("photo.jpg.vnv", kCheck, Method::Three, Mode::OutputFolder, 0, 1), 0);
}

TEST_F(Naming, BadOutputFolder) {
    WriteFile(dir / "plain", Bytes(1, 1));
    EXPECT_EQ(Make("a.bin", kScramble, Method::Three, Mode::OutputFolder, 0, 0, dir / "none"), 0);
    // The number is the system's error code: 2 for a folder that does not exist, and 20 below for
    // a path that is a file and not a folder.
    EXPECT_EQ(U8(work->resultText), U8(WithCode(msg::kBadOutputFolder, 2)));
    EXPECT_EQ(Make("a.bin", kScramble, Method::Three, Mode::OutputFolder, 0, 0, dir / "plain"), 0);
    EXPECT_EQ(U8(work->resultText), U8(WithCode(msg::kBadOutputFolder, 20)));
    // A path that would not fit its field is refused, never cut.
    EXPECT_EQ(Make(std::string(250, 'n') + ".bin", kScramble, Method::Three, Mode::SameFolder), 0);
    // The output name alone comes to 258 code units (250 letters, ".bin" and ".vnv"), so with its
    // folder in front it passes the limit of 259.
    EXPECT_EQ(U8(work->resultText), U8(msg::kPathTooLong));
}

// Runs FindPieces on small files. Only their names and sizes matter to most of these tests, so
// Piece fills them with one repeated byte.
class Pieces : public ::testing::Test {
protected:
    // FindPieces as a restore pass runs it on `workName`.
    int Find(const std::string& workName, int32_t overwrite = 0) {
        option = EncDecOption();
        option.kind = kRestore;
        option.findPieces = 1;
        work = std::make_unique<EncDecWork>();
        work->Clear();
        work->option = &option;
        work->workPath = U16(dir / workName);
        // Goes in as a request and comes out as the answer: FindPieces clears it when the work
        // file turns out not to belong to a set.
        work->isPieces = 1;
        work->overwrite = overwrite;
        work->folder = platform::OpenFolder(FolderOf(work->workPath));
        return FindPieces(*work);
    }
    void Piece(const std::string& name, size_t size) { WriteFile(dir / name, Bytes(size, 7)); }

    TempDir dir;
    EncDecOption option;
    std::unique_ptr<EncDecWork> work;
};

TEST_F(Pieces, CompleteSetsOfAnyMember) {
    Piece("m.avi.001", 100);
    Piece("m.avi.002", 100);
    Piece("m.avi.003", 37);
    // Each member must lead to the same set, not just the first. Overwrite is passed as 1 to show
    // that FindPieces turns it off.
    for (const char* name : {"m.avi.001", "m.avi.002", "m.avi.003"}) {
        ASSERT_EQ(Find(name, 1), 1) << name;
        EXPECT_EQ(work->pieceCount, 3);
        EXPECT_EQ(work->isPieces, 1);
        // The split size is that of a full piece, and the total is 100 + 100 + 37 = 237.
        EXPECT_EQ(work->splitSize, 100u);
        EXPECT_EQ(work->fileSize, 237u);
        // A set is never restored in place.
        EXPECT_EQ(work->overwrite, 0);
        EXPECT_EQ(work->sameFolder, 1);
    }
}

TEST_F(Pieces, GapsAndSizes) {
    struct Case {
        std::vector<std::pair<std::string, size_t>> pieces;
        std::string workName;
        int result;
        std::u16string text;
        int pieceCount;
    };
    // One absent number between two pieces (001, 003) is a missing piece, and so is an absent 001.
    // A wider gap ends the set: with 001, 002 and 005 it has two pieces and succeeds. Only the
    // last piece may be shorter, so 37 bytes in the middle is an error.
    const Case cases[] = {
        {{{"a.001", 10}, {"a.003", 10}}, "a.001", 0, WithCode(msg::kPieceMissing, 2), 0},
        {{{"a.002", 10}}, "a.002", 0, u"누락된 파일이 존재합니다.(001)", 0},
        {{{"a.001", 100}, {"a.002", 37}, {"a.003", 100}}, "a.001", 0, msg::kPieceSize, 0},
        {{{"a.001", 10}, {"a.002", 10}, {"a.005", 10}}, "a.002", 1, u"", 2},
        {{{"a.001", 10}}, "a.001", 1, u"", 1},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        // Each case in a folder of its own.
        const std::string folder = "case" + std::to_string(caseNumber++) + "/";
        ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
        for (const auto& [name, size] : c.pieces) Piece(folder + name, size);
        EXPECT_EQ(Find(folder + c.workName), c.result) << folder << c.workName;
        EXPECT_EQ(U8(work->resultText), U8(c.text));
        // The count is compared only after a success; the zeros in the failing rows are fillers.
        if (c.result == 1) {
            EXPECT_EQ(work->pieceCount, c.pieceCount);
        }
    }
}

TEST_F(Pieces, OnlyPieceNamesLookForASet) {
    // A piece name ends in a dot and at least three digits, and nothing else. The dot must be in
    // the file name: a folder called d.001 does not count.
    EXPECT_TRUE(IsPieceName(u"/d/movie.avi.001"));
    EXPECT_TRUE(IsPieceName(u"/d/movie.avi.1000"));
    EXPECT_FALSE(IsPieceName(u"/d/movie.avi.01"));
    EXPECT_FALSE(IsPieceName(u"/d/movie.avi"));
    EXPECT_FALSE(IsPieceName(u"/d.001/movie"));
    EXPECT_FALSE(IsPieceName(u"/d/movie.00a"));

    // movie.avi beside an unrelated movie.001: the work file is checked as itself.
    Piece("movie.001", 100);
    WriteFile(dir / "movie.avi", RandomBytes(50, 9));
    const JobResult job = RunJob(dir / "movie.avi", {.kind = kCheck});
    EXPECT_EQ(U8(job.text), U8(msg::kNotScrambled));

    // A piece name outside the set found (a lone .001 beside .005), or one that the set's
    // pieces are not named by, is the file it is.
    Piece("s.001", 40);
    // 005 lies beyond the gap, 000 comes before the first number and 0001 has four digits where
    // the set has three. None is an error: the file is taken alone, with a count of 1 and the flag
    // cleared.
    for (const char* name : {"s.005", "s.000", "s.0001"}) {
        Piece(name, 40);
        ASSERT_EQ(Find(name), 1) << name;
        EXPECT_EQ(work->isPieces, 0) << name;
        EXPECT_EQ(work->pieceCount, 1) << name;
    }
    ASSERT_EQ(Find("s.001"), 1);
    // A lone 001 is different: it begins a set, even one of a single piece, so the flag stays on.
    EXPECT_EQ(work->isPieces, 1);
}

TEST_F(Pieces, CurrentMethodStampOnASetIsDamaged) {
    Bytes content = RandomBytes(200, 10);
    // The second half of a method 3 record, placed so that the joined pieces end the way a method
    // 3 file does. The set is then reported as damaged, not as unrecognised, and no x.bin is left
    // behind.
    const std::string stamp = "0000ABCDL3000009";
    content.insert(content.end(), stamp.begin(), stamp.end());
    WriteFile(dir / "x.bin.001", Bytes(content.begin(), content.begin() + 100));
    WriteFile(dir / "x.bin.002", Bytes(content.begin() + 100, content.end()));
    const JobResult job = RunJob(dir / "x.bin.001", {.kind = kRestore});
    EXPECT_EQ(job.result, 0);
    EXPECT_EQ(U8(job.text), U8(msg::kDamaged));
    EXPECT_FALSE(Exists(dir / "x.bin"));
}

}  // namespace
}  // namespace varnok::test
