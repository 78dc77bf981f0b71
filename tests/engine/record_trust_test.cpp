// Which recovery records a job acts on. A record can rewrite a file's blocks, write or cut its
// end and rename it, so only one this user could have written counts: a regular file reached
// without a symbolic link, with one name, writable by its owner alone, whose fields describe
// exactly a job of this program. Anything else under a record's name is left alone with a note
// naming it: it never changes the file and never blocks the user's own job, which then keeps
// its record under a name of its own. A record must also carry the tag the job's password makes;
// one that does not is refused as a wrong password is, and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "EarlierRecord.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "InPlaceScenarios.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"
#include "recovery/InPlacePlan.h"
#include "recovery/RecordKey.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

// A record decoded, changed and encoded again (its header checksum made right, its tag made
// with `password`), the unit checksums behind it kept.
Bytes Rewritten(const Bytes& record, const std::function<void(RecoveryRecord&)>& change,
                const std::u16string& password) {
    RecoveryRecord decoded;
    size_t length = 0;
    EXPECT_TRUE(DecodeRecordHeader(record.data(), record.size(), decoded, length));
    change(decoded);
    const std::vector<uint8_t> header = EncodeRecordHeader(decoded, RecordKey(password));
    Bytes out(header.begin(), header.end());
    out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(length), record.end());
    return out;
}

// The system's file services, with another program racing every look-up of a side file of a
// chosen name: just before each look-up it puts back what the user wrote (`restore`), just
// before each opening it swaps in something else (`swap`).
class SwapsBeforeOpening : public platform::SystemFileSystem {
public:
    SwapsBeforeOpening(std::u16string name, std::function<void()> restore,
                       std::function<void()> swap)
        : name_(std::move(name)), restore_(std::move(restore)), swap_(std::move(swap)) {}

    int Swaps() const { return swaps_; }

    bool LookUp(const platform::Folder& folder, const std::u16string& name, bool follow,
                platform::NameInfo& info) override {
        if (name == name_ && swapped_) {
            restore_();
            swapped_ = false;
        }
        return SystemFileSystem::LookUp(folder, name, follow, info);
    }
    platform::FileHandle OpenSideFile(const platform::Folder& folder,
                                      const std::u16string& name) override {
        if (name == name_ && !swapped_) {
            swap_();
            swapped_ = true;
            ++swaps_;
        }
        return SystemFileSystem::OpenSideFile(folder, name);
    }

private:
    const std::u16string name_;
    const std::function<void()> restore_;
    const std::function<void()> swap_;
    bool swapped_ = false;
    int swaps_ = 0;
};

// A file left in the middle of an in-place scramble (every write from the thirtieth on failed,
// so the job could not roll back), with its record beside it: a record a recovery acts on.
class PlantedRecords : public ::testing::Test {
protected:
    void SetUp() override {
        scenario = MakeInPlaceScenario("Method3Scramble");
        Interrupt(scenario.password);
    }
    // A scramble with `password` interrupted afresh, from the file as it was.
    void Interrupt(const std::u16string& password) {
        std::remove(Record().c_str());
        WriteFile(Work(), scenario.before);
        FaultyFiles failing(Fault{OpKind::Write, 30, FaultMode::Eio, true});
        JobSetup setup = JobWith(kScramble, &failing);
        setup.password = password;
        ASSERT_EQ(RunJob(Work(), setup).result, 0);
        ASSERT_EQ(chmod(Record().c_str(), 0600), 0);
        record = ReadFile(Record());
        middle = ReadFile(Work());
        ASSERT_NE(middle, scenario.before);
    }

    std::string Work() const { return dir / scenario.workName; }
    std::string Record() const { return U8(RecordPath(U16(Work()))); }
    JobSetup JobWith(int32_t kind, platform::FileSystem* files = nullptr) const {
        return {.kind = kind, .password = scenario.password, .files = files};
    }
    std::vector<std::string> NoteOn(const std::string& path, const char16_t* reason) const {
        return {path + ": " + U8(reason)};
    }
    // A recovery leaves the folder as it is and names what it left alone; a check runs.
    void ExpectLeftAlone(const char16_t* reason, const std::string& what,
                         const std::string& noted = "") {
        const auto before = Snapshot(dir.path());
        const JobResult recovered = RunRecover(Work(), JobWith(kScramble));
        EXPECT_EQ(recovered.result, 1) << what;
        EXPECT_EQ(recovered.text, msg::kRecoveryNone) << what;
        EXPECT_EQ(recovered.notes, NoteOn(noted.empty() ? Record() : noted, reason)) << what;
        const JobResult checked = RunJob(Work(), JobWith(kCheck));
        EXPECT_EQ(checked.text, msg::kNotScrambled) << what;
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
    }
    // A record back as the job wrote it is acted on: the file is as it was before the job.
    void ExpectRolledBackWith(const Bytes& own) {
        std::remove(Record().c_str());
        WriteFile(Record(), own);
        ASSERT_EQ(chmod(Record().c_str(), 0600), 0);
        const JobResult recovered = RunRecover(Work(), JobWith(kScramble));
        EXPECT_EQ(recovered.text, msg::kRecoveryRolledBack);
        EXPECT_EQ(ReadFile(Work()), scenario.before);
    }

    TempDir dir{MemoryFolder()};
    InPlaceScenario scenario;
    Bytes record;
    Bytes middle;
};

TEST_F(PlantedRecords, ARecordOthersCouldHaveWrittenIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
        const char16_t* reason;
        bool asRoot = false;  // only root can give a file to another user
    };
    const std::string elsewhere = dir / "elsewhere";
    const Case cases[] = {
        // Root's job on its own file: the record of the same job written by someone else.
        {"owned by another user",
         [](const std::string& p) { ASSERT_EQ(chown(p.c_str(), 4242, 4242), 0); },
         msg::kSideFileOtherOwner, true},
        {"writable by its group", [](const std::string& p) { chmod(p.c_str(), 0620); },
         msg::kSideFileWritableByOthers},
        {"writable by everyone", [](const std::string& p) { chmod(p.c_str(), 0602); },
         msg::kSideFileWritableByOthers},
        {"a second name", [&](const std::string& p) { link(p.c_str(), elsewhere.c_str()); },
         msg::kSideFileManyNames},
        {"a symbolic link to it",
         [&](const std::string& p) {
             rename(p.c_str(), elsewhere.c_str());
             symlink(elsewhere.c_str(), p.c_str());
         },
         msg::kSideFileIsLink},
    };
    for (const Case& c : cases) {
        if (c.asRoot && geteuid() != 0) continue;
        WriteFile(Record(), record);
        ASSERT_EQ(chmod(Record().c_str(), 0600), 0);
        c.plant(Record());
        ExpectLeftAlone(c.reason, c.what);
        std::remove(Record().c_str());
        std::remove(elsewhere.c_str());
    }
    // Where the file itself is as open (a group's shared file, or a drive whose file system
    // shows every file writable by everyone), its record gives others nothing more.
    WriteFile(Record(), record);
    ASSERT_EQ(chmod(Record().c_str(), 0666), 0);
    ASSERT_EQ(chmod(Work().c_str(), 0666), 0);
    const JobResult recovered = RunRecover(Work(), JobWith(kScramble));
    EXPECT_EQ(recovered.text, msg::kRecoveryRolledBack);
    EXPECT_EQ(ReadFile(Work()), scenario.before);
}

// What the job opens is judged, not only what its look-up saw: a record that is the user's own
// at each look-up and another user's, or one with a second name, at each opening is left alone.
TEST_F(PlantedRecords, ARecordSwappedBetweenItsLookUpAndItsOpeningIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void()> restore;
        std::function<void()> swap;
        const char16_t* reason;
        bool asRoot = false;  // only root can give a file to another user
    };
    const std::string elsewhere = dir / "elsewhere";
    // The same bytes put in place under the record's name, owned by `owner`.
    const auto putInPlace = [&](uid_t owner) {
        WriteFile(elsewhere, record);
        ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
        ASSERT_EQ(chown(elsewhere.c_str(), owner, owner), 0);
        ASSERT_EQ(rename(elsewhere.c_str(), Record().c_str()), 0);
    };
    const Case cases[] = {
        {"another user's", [&] { putInPlace(geteuid()); }, [&] { putInPlace(4242); },
         msg::kSideFileOtherOwner, true},
        {"one with a second name", [&] { std::remove(elsewhere.c_str()); },
         [&] { ASSERT_EQ(link(Record().c_str(), elsewhere.c_str()), 0); }, msg::kSideFileManyNames},
    };
    for (const Case& c : cases) {
        if (c.asRoot && geteuid() != 0) continue;
        WriteFile(Record(), record);
        ASSERT_EQ(chmod(Record().c_str(), 0600), 0);
        SwapsBeforeOpening swapping(RecordName(U16(scenario.workName)), c.restore, c.swap);
        const JobResult recovered = RunRecover(Work(), JobWith(kScramble, &swapping));
        ASSERT_GT(swapping.Swaps(), 0) << c.what << ": the record was never opened";
        EXPECT_EQ(recovered.result, 1) << c.what;
        EXPECT_EQ(recovered.text, msg::kRecoveryNone) << c.what << ": " << U8(recovered.text);
        EXPECT_EQ(recovered.notes, NoteOn(Record(), c.reason)) << c.what;
        EXPECT_TRUE(ReadFile(Work()) == middle) << c.what;
        EXPECT_TRUE(Exists(Record()) && ReadFile(Record()) == record) << c.what;
        WriteFile(Work(), middle);
        std::remove(Record().c_str());
        std::remove(elsewhere.c_str());
    }
}

TEST_F(PlantedRecords, RootActsOnTheRecordOfTheFilesOwnerOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
    // A user's file with that user's record: root finishes the user's interrupted job.
    ASSERT_EQ(chown(Work().c_str(), 4242, 4242), 0);
    ASSERT_EQ(chown(Record().c_str(), 4242, 4242), 0);
    const JobResult recovered = RunRecover(Work(), JobWith(kScramble));
    EXPECT_EQ(recovered.text, msg::kRecoveryRolledBack) << U8(recovered.text);
    EXPECT_EQ(ReadFile(Work()), scenario.before);
}

TEST_F(PlantedRecords, ARecordOfNoJobThisProgramRunsIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(RecoveryRecord&)> change;
    };
    const Case cases[] = {
        {"no regions",
         [](RecoveryRecord& r) {
             r.runs = {{0, r.blockLength, 0}};
         }},
        {"a region the job does not rewrite", [](RecoveryRecord& r) { r.runs[1].first -= 512; }},
        {"a scramble that keeps its name", [](RecoveryRecord& r) { r.nameAfter = r.nameBefore; }},
        {"a scramble to another name", [](RecoveryRecord& r) { r.nameAfter = u"x.vnv"; }},
        {"end bytes that are no trailer", [](RecoveryRecord& r) { r.endBytes.assign(32, 'X'); }},
        {"a trailer of another count", [](RecoveryRecord& r) { r.endBytes[8] = 2; }},
        {"the sizes of another job",
         [](RecoveryRecord& r) {
             r.sizeBefore -= 32;
             r.sizeAfter -= 32;
         }},
    };
    for (const Case& c : cases) {
        WriteFile(Record(), Rewritten(
                                record,
                                [&](RecoveryRecord& r) {
                                    c.change(r);
                                    CountUnits(r, r.unitCount);
                                },
                                scenario.password));
        ExpectLeftAlone(msg::kSideFileNotARecord, c.what);
    }
    // A trailer of the right shape whose checksum is not that of the blocks before the job:
    // every unit is in one state or the other, so the password is right, but no scramble wrote
    // those bytes.
    WriteFile(
        Record(),
        Rewritten(
            record, [](RecoveryRecord& r) { r.endBytes[16] = r.endBytes[16] == '0' ? '1' : '0'; },
            scenario.password));
    ExpectLeftAlone(msg::kSideFileNotARecord, "a trailer that carries another checksum");
    ExpectRolledBackWith(record);
}

// Where a run holds two regions or more, its step says where the next one lies: a record whose
// runs start and count as the job's but step otherwise would make a recovery write where the job
// never wrote. An in-place restore of method 1 rewrites one block in each stride, three here.
TEST_F(PlantedRecords, ARecordWhoseRegionsDifferFromTheJobsOnlyInTheirStepIsLeftAlone) {
    scenario = MakeInPlaceScenario("Method1Restore");
    WriteFile(Work(), scenario.before);
    FaultyFiles counting;
    ASSERT_EQ(RunJob(Work(), JobWith(scenario.kind, &counting)).result, 1);
    // Its last write fails, and every one after it, so that it cannot roll back.
    WriteFile(Work(), scenario.before);
    FaultyFiles failing(Fault{OpKind::Write, counting.Count(OpKind::Write), FaultMode::Eio, true});
    ASSERT_EQ(RunJob(Work(), JobWith(scenario.kind, &failing)).result, 0);
    ASSERT_EQ(chmod(Record().c_str(), 0600), 0);
    const Bytes own = ReadFile(Record());
    RecoveryRecord decoded;
    size_t length = 0;
    ASSERT_TRUE(DecodeRecordHeader(own.data(), own.size(), decoded, length));
    ASSERT_EQ(decoded.runs.size(), 1u);
    ASSERT_GE(decoded.runs[0].count, 2u);
    for (const int64_t change : {int64_t{-512}, int64_t{512}, int64_t{4096}}) {
        const std::string what = "a step " + std::to_string(change) + " bytes longer";
        WriteFile(Record(), Rewritten(
                                own,
                                [&](RecoveryRecord& r) {
                                    r.runs[0].step += static_cast<uint64_t>(change);
                                    CountUnits(r, r.unitCount);
                                },
                                scenario.password));
        const auto before = Snapshot(dir.path());
        const JobResult recovered = RunRecover(Work(), JobWith(scenario.kind));
        EXPECT_EQ(recovered.text, msg::kRecoveryNone) << what << ": " << U8(recovered.text);
        EXPECT_EQ(recovered.notes, NoteOn(Record(), msg::kSideFileNotARecord)) << what;
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
    }
    ExpectRolledBackWith(own);
}

// A record is acted on only when the job's password made it: its tag binds it to the job, so
// that on a drive without owners of its own a record planted by someone without the password
// changes nothing. A tag made with another password cannot be told from a wrong password, and is
// refused as one is. A record of an earlier release has no tag and is still finished on the
// owner rule alone, so that an upgrade never leaves a half-done file; with the default key
// anyone can make the tag, and the owner rule alone decides.
TEST_F(PlantedRecords, OnlyARecordMadeWithTheJobsPasswordIsActedOn) {
    enum class Outcome { RolledBack, Refused, LeftAlone };
    const auto own = [](const Bytes& r) { return r; };
    struct Case {
        const char* what;
        std::u16string password;                   // the interrupted job's, and the recovery's
        std::function<Bytes(const Bytes&)> plant;  // from the record the job wrote
        mode_t mode;
        Outcome outcome;
        const char16_t* reason;  // LeftAlone: the note's
    };
    const Case cases[] = {
        {"its own record", u"pw", own, 0600, Outcome::RolledBack, nullptr},
        {"its own record, tagged with another password", u"pw",
         [](const Bytes& r) {
             return Rewritten(
                 r, [](RecoveryRecord&) {}, u"other");
         },
         0600, Outcome::Refused, nullptr},
        {"its own record, tagged with the default key", u"pw",
         [](const Bytes& r) {
             return Rewritten(
                 r, [](RecoveryRecord&) {}, u"");
         },
         0600, Outcome::Refused, nullptr},
        {"its own record as an earlier release wrote it", u"pw", EarlierReleaseRecord, 0600,
         Outcome::RolledBack, nullptr},
        {"default key: its own record", u"", own, 0600, Outcome::RolledBack, nullptr},
        {"default key: its own record, writable by its group", u"", own, 0620, Outcome::LeftAlone,
         msg::kSideFileWritableByOthers},
    };
    for (const Case& c : cases) {
        Interrupt(c.password);
        // Jobs write only the current version.
        EXPECT_EQ(RecordVersionOf(record), kRecordVersion) << c.what;
        std::remove(Record().c_str());
        WriteFile(Record(), c.plant(record));
        ASSERT_EQ(chmod(Record().c_str(), c.mode), 0) << c.what;
        const auto before = Snapshot(dir.path());
        const JobSetup setup{.kind = kScramble, .password = c.password};
        const JobResult recovered = RunRecover(Work(), setup);
        switch (c.outcome) {
            case Outcome::RolledBack:
                EXPECT_EQ(recovered.text, msg::kRecoveryRolledBack) << c.what;
                EXPECT_EQ(ReadFile(Work()), scenario.before) << c.what;
                EXPECT_FALSE(Exists(Record())) << c.what;
                break;
            case Outcome::Refused: {
                EXPECT_EQ(recovered.result, 0) << c.what;
                EXPECT_EQ(recovered.text, msg::kRecoveryUnverifiable) << c.what;
                EXPECT_TRUE(Snapshot(dir.path()) == before) << c.what;
                // A job with that password does not run over the file either.
                const JobResult job = RunJob(Work(), setup);
                EXPECT_EQ(job.text, msg::kRecoveryUnverifiable) << c.what;
                EXPECT_TRUE(Snapshot(dir.path()) == before) << c.what;
                break;
            }
            case Outcome::LeftAlone:
                EXPECT_EQ(recovered.text, msg::kRecoveryNone) << c.what;
                EXPECT_EQ(recovered.notes, NoteOn(Record(), c.reason)) << c.what;
                EXPECT_TRUE(Snapshot(dir.path()) == before) << c.what;
                break;
        }
    }
}

TEST_F(PlantedRecords, SomethingElseUnderARecordsNameNeverBlocksAJob) {
    // The file as it was, the record kept aside: what stands at the record's name is all
    // there is.
    WriteFile(Work(), scenario.before);
    std::remove(Record().c_str());
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
        const char16_t* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, msg::kSideFileNotRegular},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0700); },
         msg::kSideFileNotRegular},
        {"bytes of no record", [](const std::string& p) { WriteFile(p, Bytes(100, 'x')); },
         msg::kSideFileNotARecord},
        {"a link to nowhere", [](const std::string& p) { symlink("nowhere", p.c_str()); },
         msg::kSideFileIsLink},
    };
    for (const Case& c : cases) {
        c.plant(Record());
        // The scramble keeps its record under a name of its own, and finishes.
        const JobResult scrambled = RunJob(Work(), JobWith(kScramble));
        EXPECT_EQ(scrambled.result, 1) << c.what << ": " << U8(scrambled.text);
        EXPECT_EQ(scrambled.notes, NoteOn(Record(), c.reason)) << c.what;
        const JobResult restored = RunJob(Work() + ".vnv", JobWith(kRestore));
        EXPECT_EQ(restored.result, 1) << c.what << ": " << U8(restored.text);
        EXPECT_EQ(ReadFile(Work()), scenario.before) << c.what;
        // Only the planted thing is left beside the file.
        struct stat st;
        EXPECT_EQ(lstat(Record().c_str(), &st), 0) << c.what;
        EXPECT_EQ(Snapshot(dir.path()).size(), c.reason == msg::kSideFileNotARecord ? 2u : 1u)
            << c.what;
        if (S_ISDIR(st.st_mode)) {
            rmdir(Record().c_str());
        } else {
            std::remove(Record().c_str());
        }
    }
}

TEST_F(PlantedRecords, AnotherUsersRecordTempIsKeptWhereverItStands) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
    // Root's job on its own file, in folders where others may create names or not: a temp
    // under the record's name that another user owns is that user's, and stays as it is.
    const mode_t folderModes[] = {0700, 0770, 01777};
    const std::string temp = U8(RecordTempPath(U16(Work())));
    const Bytes theirs = RandomBytes(100, 72);
    for (const mode_t mode : folderModes) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
        const std::string what = std::string("a folder of mode ") + octal;
        std::remove(Record().c_str());
        std::remove((Work() + ".vnv").c_str());
        WriteFile(Work(), scenario.before);
        WriteFile(temp, theirs);
        ASSERT_EQ(chown(temp.c_str(), 4242, 4242), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), mode), 0);
        const JobResult scrambled = RunJob(Work(), JobWith(kScramble));
        EXPECT_EQ(scrambled.result, 1) << what << ": " << U8(scrambled.text);
        struct stat st;
        ASSERT_EQ(lstat(temp.c_str(), &st), 0) << what;
        EXPECT_EQ(st.st_uid, 4242u) << what;
        EXPECT_EQ(ReadFile(temp), theirs) << what;
        EXPECT_EQ(Snapshot(dir.path()).size(), 2u) << what;
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
}

TEST_F(PlantedRecords, ARecordBeingWrittenThatIsNotTheUsersOwnNeverBlocksAScramble) {
    WriteFile(Work(), scenario.before);
    std::remove(Record().c_str());
    const std::string temp = U8(RecordTempPath(U16(Work())));
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    const JobResult scrambled = RunJob(Work(), JobWith(kScramble));
    EXPECT_EQ(scrambled.result, 1) << U8(scrambled.text);
    struct stat st;
    EXPECT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(Snapshot(dir.path()).size(), 1u);
}

TEST_F(PlantedRecords, AFileWithTwoNamesFindsTheRecordOfItsOtherName) {
    const std::string second = dir / "b.bin";
    ASSERT_EQ(link(Work().c_str(), second.c_str()), 0);
    const JobResult recovered = RunRecover(second, JobWith(kScramble));
    EXPECT_EQ(recovered.result, 1) << U8(recovered.text);
    EXPECT_EQ(recovered.text, msg::kRecoveryRolledBack);
    EXPECT_EQ(ReadFile(second), scenario.before);
    EXPECT_FALSE(Exists(Record()));
}

}  // namespace
}  // namespace varnok::test
