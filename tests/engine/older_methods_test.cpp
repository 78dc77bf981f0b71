// Restore and check of the layouts earlier releases wrote (methods -1, 0, 1 and 2), whole and in
// numbered pieces. The files are made by the tests' own writer (OlderLayoutWriter.h), the exact
// inverse of the restore, and every job runs through the engine's entry point as a caller runs
// it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "OlderLayoutWriter.h"
#include "PieceSplitter.h"
#include "TestFiles.h"
#include "job/Driver.h"

namespace varnok::test {
namespace {

const std::u16string kPassword = u"옛 비밀번호 7";
const std::u16string kRestoreDone = u"복원 완료";
const std::u16string kCheckFailed = u"검사가 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(0)";
const std::u16string kNotScrambled = u"변조된 파일이 아니거나 손상된 파일입니다.";

std::u16string CheckDone(Method method) {
    switch (method) {
        case Method::Earliest: return u"검사 완료 (변조방법 : 1.0.0.4이하)";
        case Method::Zero: return u"검사 완료 (변조방법 : 1.0.0.5)";
        case Method::One: return u"검사 완료 (변조방법 : 방법1)";
        default: return u"검사 완료 (변조방법 : 방법2)";
    }
}

// Content that exercises the layout: for the strided methods a second stride holding a whole
// block and 999 bytes that are never scrambled (so the length is no multiple of the stride);
// for method 2 two blocks 999 bytes apart.
uint64_t TypicalContentSize(Method method) {
    const uint64_t L = OlderBlockLength(method);
    return method == Method::Two ? 2 * L + 999 : kOlderStride + L + 999;
}

struct OlderFile {
    Bytes content;
    Bytes scrambled;
};

OlderFile MakeOlderFile(Method method, uint64_t size, const std::u16string& password,
                        uint32_t seed) {
    OlderFile file;
    file.content = RandomBytes(size, seed);
    file.scrambled = ScrambleOlder(method, file.content, password);
    return file;
}

OlderFile WriteOlderFile(const std::string& path, Method method, uint64_t size,
                         const std::u16string& password, uint32_t seed) {
    OlderFile file = MakeOlderFile(method, size, password, seed);
    WriteFile(path, file.scrambled);
    return file;
}

JobResult Check(const std::string& path, const std::u16string& password) {
    JobSetup setup;
    setup.kind = kCheck;
    setup.password = password;
    return RunJob(path, setup);
}

enum class Output { InPlace, SameFolder, OutputFolder };

const char* Name(Output output) {
    switch (output) {
        case Output::InPlace: return "in place";
        case Output::SameFolder: return "same folder";
        default: return "output folder";
    }
}

JobResult Restore(const std::string& path, const std::u16string& password, Output output,
                  const std::string& outputFolder = "") {
    JobSetup setup;
    setup.kind = kRestore;
    setup.password = password;
    setup.overwrite = output == Output::InPlace;
    setup.sameFolder = output == Output::SameFolder;
    setup.outputFolder = output == Output::OutputFolder ? outputFolder : "";
    return RunJob(path, setup);
}

// Whether the file exists and holds exactly these bytes.
bool Holds(const std::string& path, const Bytes& bytes) {
    return Exists(path) && ReadFile(path) == bytes;
}

bool NonDecreasingPercentages(const std::vector<unsigned>& positions) {
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] > 100 || (i > 0 && positions[i] < positions[i - 1])) return false;
    }
    return true;
}

TEST(OlderLayouts, CheckPassesOnlyWithTheRightPasswordAndWritesNothing) {
    struct Case {
        Method method;
        std::u16string password;  // empty: the default key
    };
    const Case cases[] = {{Method::Earliest, kPassword},
                          {Method::Zero, kPassword},
                          {Method::One, u""},
                          {Method::Two, kPassword}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TempDir dir;
        const std::string path = dir / "report.doc";
        WriteOlderFile(path, c.method, TypicalContentSize(c.method), c.password, 11);
        const auto before = Snapshot(dir.path());

        const JobResult right = Check(path, c.password);
        EXPECT_EQ(right.result, 1);
        EXPECT_EQ(right.text, CheckDone(c.method));
        if (c.method == Method::Two) {
            EXPECT_TRUE(right.positions.empty());  // the two blocks send no positions
        } else {
            EXPECT_FALSE(right.positions.empty());
            EXPECT_TRUE(NonDecreasingPercentages(right.positions));
        }

        const JobResult wrong = Check(path, u"wrong");
        EXPECT_EQ(wrong.result, 0);
        EXPECT_EQ(wrong.text, kCheckFailed);

        // A restore with the wrong password stops in its check, before anything is written.
        const JobResult restore = Restore(path, u"wrong", Output::InPlace);
        EXPECT_EQ(restore.result, 0);
        EXPECT_EQ(restore.text, kCheckFailed);
        EXPECT_TRUE(Snapshot(dir.path()) == before);
    }
}

TEST(OlderLayouts, RestoreGivesBackTheContentInEveryOutputMode) {
    for (Method method : {Method::Earliest, Method::Zero, Method::One, Method::Two}) {
        for (Output output : {Output::InPlace, Output::SameFolder, Output::OutputFolder}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << ", " << Name(output));
            TempDir dir;
            const std::string work = dir / "report.doc";
            ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
            const OlderFile file =
                WriteOlderFile(work, method, TypicalContentSize(method), kPassword, 12);

            const JobResult run = Restore(work, kPassword, output, dir / "out");
            EXPECT_EQ(run.result, 1);
            EXPECT_EQ(run.text, kRestoreDone);
            const std::string expected = output == Output::InPlace      ? work
                                         : output == Output::SameFolder ? dir / "report_dec.doc"
                                                                        : dir / "out/report.doc";
            EXPECT_EQ(run.outputPath, expected);
            // The restored file is the content alone: the stamp is never written (or is cut).
            EXPECT_TRUE(Holds(expected, file.content));
            if (output != Output::InPlace) {
                EXPECT_TRUE(Holds(work, file.scrambled));
            }
        }
    }
}

TEST(OlderLayouts, FinalBlockShorterThanABlockStaysAsStored) {
    struct Case {
        Method method;
        uint64_t contentSize;
        Output output;
    };
    const Case cases[] = {
        {Method::One, 10'340'000, Output::SameFolder},  // 100,000 bytes of a 204,800-byte block
        {Method::One, 10'340'000, Output::InPlace},
        {Method::Zero, kOlderStride + 5'000, Output::InPlace},
        {Method::Earliest, kOlderStride + 1'000, Output::OutputFolder},
        {Method::Earliest, 700, Output::InPlace},  // no block at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << c.method << ", " << c.contentSize << ", " << Name(c.output));
        TempDir dir;
        const std::string work = dir / "clip.mov";
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
        const OlderFile file = WriteOlderFile(work, c.method, c.contentSize, kPassword, 13);
        const uint64_t lastStride = c.contentSize / kOlderStride * kOlderStride;
        ASSERT_LT(c.contentSize - lastStride, OlderBlockLength(c.method));
        ASSERT_TRUE(std::equal(file.content.begin() + static_cast<std::ptrdiff_t>(lastStride),
                               file.content.end(),
                               file.scrambled.begin() + static_cast<std::ptrdiff_t>(lastStride)));

        EXPECT_EQ(Check(work, kPassword).result, 1);
        const JobResult run = Restore(work, kPassword, c.output, dir / "out");
        EXPECT_EQ(run.result, 1) << U8(run.text);
        EXPECT_TRUE(Holds(run.outputPath, file.content));
        if (c.output == Output::InPlace) {
            // Only the 16 stamp bytes are cut; the file keeps its name.
            EXPECT_EQ(run.outputPath, work);
            EXPECT_EQ(file.scrambled.size() - ReadFile(work).size(), 16u);
        }
    }
}

TEST(OlderLayouts, EarliestFileShorterThanABlockMatchesOnlyTheStartValue) {
    const Bytes content = RandomBytes(700, 14);
    // No block is scrambled, so the checksum is never updated from its start value.
    ASSERT_EQ(OlderStamp(Method::Earliest, OlderChecksum(Method::Earliest, content)),
              Utf16LeBytes("FFFFFFFF"));
    struct Case {
        std::string digits;
        int result;
    };
    const Case cases[] = {{"FFFFFFFF", 1}, {"FFFFFFFE", 0}, {"00000000", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        TempDir dir;
        const std::string work = dir / "note.txt";
        Bytes file = content;
        const Bytes stamp = Utf16LeBytes(c.digits);
        file.insert(file.end(), stamp.begin(), stamp.end());
        WriteFile(work, file);
        const JobResult run = Check(work, kPassword);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.text, c.result ? CheckDone(Method::Earliest) : kCheckFailed);
    }
}

// Turns the stamp's hexadecimal letters to lower case; false when it has none.
bool LowerCaseStampLetters(Method method, Bytes& file) {
    const size_t start = file.size() - 16;
    const size_t step = method == Method::Earliest ? 2 : 1;
    bool changed = false;
    for (size_t i = 0; i < 8; ++i) {
        uint8_t& c = file[start + i * step];
        if (c >= 'A' && c <= 'F') {
            c = static_cast<uint8_t>(c - 'A' + 'a');
            changed = true;
        }
    }
    return changed;
}

TEST(OlderLayouts, LowerCaseStampDigitsAreRefused) {
    struct Case {
        Method method;
        uint64_t contentSize;
    };
    const Case cases[] = {{Method::Earliest, 5'000},
                          {Method::Zero, 50'000},
                          {Method::One, 300'000},
                          {Method::Two, 2 * 10'240'000 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TempDir dir;
        const std::string work = dir / "data.bin";
        // The first content whose checksum has a hexadecimal letter in it.
        OlderFile file;
        bool hasLetter = false;
        for (uint32_t seed = 15; seed < 40 && !hasLetter; ++seed) {
            file = MakeOlderFile(c.method, c.contentSize, kPassword, seed);
            Bytes lowered = file.scrambled;
            hasLetter = LowerCaseStampLetters(c.method, lowered);
        }
        ASSERT_TRUE(hasLetter);
        WriteFile(work, file.scrambled);
        ASSERT_EQ(Check(work, kPassword).result, 1);

        Bytes lowered = file.scrambled;
        LowerCaseStampLetters(c.method, lowered);
        WriteFile(work, lowered);
        const JobResult run = Check(work, kPassword);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.text, kNotScrambled);
    }
}

// A progress sink that cuts the work file short when the first position arrives, as if the
// file shrank under the running job, and records the messages shown to the user.
class ShrinkingFileSink : public ProgressSink {
public:
    ShrinkingFileSink(std::string path, off_t size) : path_(std::move(path)), size_(size) {}
    void SetPos(unsigned) override {
        if (!shrunk_) shrunk_ = truncate(path_.c_str(), size_) == 0;
    }
    void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
    std::vector<std::u16string> messages;

private:
    std::string path_;
    off_t size_;
    bool shrunk_ = false;
};

TEST(OlderLayouts, ShortReadOfTheEarliestFormatIsShownToTheUser) {
    struct Case {
        Method method;
        std::vector<std::u16string> messages;
    };
    const Case cases[] = {{Method::Earliest, {u"작업 파일을 읽어오는 데 실패하였습니다."}},
                          {Method::Zero, {}},
                          {Method::One, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TempDir dir;
        const std::string work = dir / "old.dat";
        WriteOlderFile(work, c.method, 30'000, kPassword, 16);

        EncDecOption option;
        option.password = kPassword;
        option.scrambleMethod = Method::Three;
        option.kind = kCheck;
        option.findPieces = 1;
        option.sameFolder = 1;
        auto context = std::make_unique<EncDecWork>();
        context->Clear();
        context->option = &option;
        context->workPath = U16(work);
        ShrinkingFileSink sink(work, 100);
        int result;
        {
            CEncDec engine(context.get(), &sink);
            result = ProcessFile(engine, *context);
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(context->resultText, kCheckFailed);
        EXPECT_EQ(sink.messages, c.messages);
    }
}

// Whether a boundary between pieces falls inside a whole scrambled block.
bool CutsABlock(Method method, uint64_t contentSize, uint64_t pieceSize) {
    const uint64_t L = OlderBlockLength(method);
    for (uint64_t cut = pieceSize; cut < contentSize; cut += pieceSize) {
        const uint64_t blockStart = cut / kOlderStride * kOlderStride;
        if (cut - blockStart < L && blockStart + L <= contentSize && cut != blockStart) {
            return true;
        }
    }
    return false;
}

TEST(OlderPieces, ThreePiecesWhoseLastHoldsFiveBytes) {
    struct Case {
        Method method;
        int workPiece;  // any piece of the set may be the one the user chose
    };
    const Case cases[] = {{Method::Earliest, 1}, {Method::Zero, 2}, {Method::One, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TempDir dir;
        uint64_t size = TypicalContentSize(c.method);
        size += (size + 16 - 5) % 2;  // two equal pieces and 5 bytes
        const OlderFile file = MakeOlderFile(c.method, size, kPassword, 17);
        const auto pieces = WritePieces(dir / "movie.avi", file.scrambled, (size + 16 - 5) / 2);
        ASSERT_EQ(pieces.size(), 3u);
        ASSERT_EQ(FileSize(pieces[2]), 5u);
        const std::string work = pieces[static_cast<size_t>(c.workPiece - 1)];
        const auto before = Snapshot(dir.path());

        const JobResult check = Check(work, kPassword);
        EXPECT_EQ(check.result, 1);
        EXPECT_EQ(check.text, CheckDone(c.method));
        EXPECT_TRUE(Snapshot(dir.path()) == before);

        // In place is chosen, but a set is joined into a new file beside its pieces.
        const JobResult run = Restore(work, kPassword, Output::InPlace);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.text, kRestoreDone);
        EXPECT_EQ(run.outputPath, dir / "movie.avi");
        EXPECT_TRUE(Holds(dir / "movie.avi", file.content));
        auto after = Snapshot(dir.path());
        after.erase("movie.avi");
        EXPECT_TRUE(after == before);

        const JobResult again = Restore(work, kPassword, Output::InPlace);
        EXPECT_EQ(again.result, 0);
        EXPECT_EQ(again.text, u"출력 경로에 같은 이름의 파일이 이미 존재합니다.");
    }
}

TEST(OlderPieces, SetCutThroughAScrambledBlockRestoresLikeTheJoinedFile) {
    struct Case {
        Method method;
        uint64_t contentSize;
        uint64_t pieceSize;
    };
    const Case cases[] = {
        {Method::One, 300'000, 100'000},  // the first block runs across three pieces
        {Method::One, TypicalContentSize(Method::One), kOlderStride + 100'000},
        {Method::Zero, TypicalContentSize(Method::Zero), kOlderStride + 5'000},
        {Method::Earliest, kOlderStride + 2'000, kOlderStride + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << c.method << ", pieces of " << c.pieceSize);
        ASSERT_TRUE(CutsABlock(c.method, c.contentSize, c.pieceSize));
        TempDir dir;
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
        const OlderFile file = MakeOlderFile(c.method, c.contentSize, kPassword, 18);
        const auto pieces = WritePieces(dir / "archive.tar", file.scrambled, c.pieceSize);
        const auto before = Snapshot(dir.path());

        const JobResult check = Check(pieces[0], kPassword);
        EXPECT_EQ(check.result, 1);
        EXPECT_EQ(check.text, CheckDone(c.method));
        EXPECT_EQ(Check(pieces[0], u"wrong").text, kCheckFailed);

        const JobResult run = Restore(pieces.back(), kPassword, Output::OutputFolder, dir / "out");
        EXPECT_EQ(run.result, 1) << U8(run.text);
        EXPECT_EQ(run.outputPath, dir / "out/archive.tar");
        EXPECT_TRUE(Holds(dir / "out/archive.tar", file.content));
        EXPECT_TRUE(Snapshot(dir.path()) == before);
    }
}

TEST(OlderPieces, IncompleteOrInconsistentSetsAreRefused) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, Bytes>> files;
        std::string work;
        std::u16string text;
    };
    auto withStamp = [](size_t size, const std::string& stamp) {
        Bytes bytes(size, 0x5A);
        std::copy(stamp.begin(), stamp.end(), bytes.end() - 16);
        return bytes;
    };
    const Bytes method0End = withStamp(140, "0000ABCDL0000009");
    const Bytes method2End = withStamp(140, "0000ABCDL2000009");
    const Bytes method3End = withStamp(140, "0000ABCDL3000009");
    auto split = [](const Bytes& bytes) {
        return std::vector<std::pair<std::string, Bytes>>{
            {"a.bin.001", Bytes(bytes.begin(), bytes.begin() + 100)},
            {"a.bin.002", Bytes(bytes.begin() + 100, bytes.end())}};
    };
    const Case cases[] = {
        {"second of three missing",
         {{"a.bin.001", Bytes(100, 1)}, {"a.bin.003", Bytes(100, 1)}},
         "a.bin.001",
         u"누락된 파일이 존재합니다.(002)"},
        {"first missing",
         {{"a.bin.002", method0End}},
         "a.bin.002",
         u"누락된 파일이 존재합니다.(001)"},
        {"a middle piece of another size",
         {{"a.bin.001", Bytes(100, 1)}, {"a.bin.002", Bytes(37, 1)}, {"a.bin.003", Bytes(100, 1)}},
         "a.bin.003",
         u"분할된 파일의 크기가 틀립니다."},
        {"method 2 at the end of a set", split(method2End), "a.bin.001", u"손상된 파일입니다."},
        {"method 3 at the end of a set", split(method3End), "a.bin.002", u"손상된 파일입니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.files) WriteFile(dir / name, bytes);
        const auto before = Snapshot(dir.path());
        for (int32_t kind : {kCheck, kRestore}) {
            JobSetup setup;
            setup.kind = kind;
            const JobResult run = RunJob(dir / c.work, setup);
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.text, c.text);
        }
        EXPECT_TRUE(Snapshot(dir.path()) == before);
    }
}

}  // namespace
}  // namespace varnok::test
