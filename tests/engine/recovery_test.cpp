// The recovery record and what recovery refuses: a wrong password, a record that does not match
// its file, a damaged record; a recovery that is itself interrupted; the lock an in-place job
// holds until its move is done, which also keeps its record temp from another job's clean-up;
// a record that cannot be read, never taken for none nor for a block count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "CrashStates.h"
#include "EarlierRecord.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "InPlaceScenarios.h"
#include "TestFiles.h"
#include "format/LittleEndian.h"
#include "format/UnitChecksums.h"
#include "recovery/RecordKey.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

TEST(UnitChecksums, Crc64XzInOneCallOrMany) {
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(check.data());
    EXPECT_EQ(UnitChecksum(bytes, 9), 0x995DC9BBDF1939FAull);
    EXPECT_EQ(ContinueUnitChecksum(UnitChecksum(bytes, 4), bytes + 4, 5), 0x995DC9BBDF1939FAull);
    EXPECT_EQ(UnitCount(0, 512), 1u);
    EXPECT_EQ(UnitCount(511, 2), 2u);
    EXPECT_EQ(UnitCount(1000, 10'240'000), 20'001u);
    EXPECT_EQ(UnitEnd(1000, 10'240'000, 0), 24u);
}

RecoveryRecord SampleRecord() {
    RecoveryRecord record;
    record.kind = kScramble;
    record.method = Method::Three;
    record.blockLength = 10'240'000;
    record.sizeBefore = 20'480'999;
    record.sizeAfter = 20'481'031;
    record.fileId = 1234;
    record.runs = {{0, 10'240'000, 1}, {10'240'999, 10'240'000, 1}};
    record.nameBefore = u"영상.mkv";
    record.nameAfter = u"영상.mkv.vnv";
    record.endBytes.assign(32, 7);
    EXPECT_TRUE(CountUnits(record, record.unitCount));
    record.unitsChecksum = 0x0123456789ABCDEFull;
    return record;
}

TEST(RecoveryRecord, HeaderRoundTripAndEveryDamagedByteIsRefused) {
    const RecoveryRecord record = SampleRecord();
    EXPECT_EQ(record.unitCount, 20'000u + 20'001u);
    const RecordKey key(u"pw");
    const std::vector<uint8_t> header = EncodeRecordHeader(record, key);
    RecoveryRecord read;
    size_t length = 0;
    ASSERT_TRUE(DecodeRecordHeader(header.data(), header.size(), read, length));
    EXPECT_EQ(length, header.size());
    EXPECT_EQ(read.version, kRecordVersion);
    EXPECT_EQ(EncodeRecordHeader(read, key), header);
    EXPECT_FALSE(DecodeRecordHeader(header.data(), header.size() - 1, read, length));
    for (size_t i = 0; i < header.size(); ++i) {
        std::vector<uint8_t> damaged = header;
        damaged[i] ^= 0x10;
        EXPECT_FALSE(DecodeRecordHeader(damaged.data(), damaged.size(), read, length)) << i;
    }
}

TEST(RecoveryRecord, FieldsThatNoJobWritesAreRefused) {
    struct Case {
        const char* what;
        void (*change)(RecoveryRecord&);
    };
    const Case cases[] = {
        {"a scramble of an older method", [](RecoveryRecord& r) { r.method = Method::Two; }},
        {"a block length of another method", [](RecoveryRecord& r) { r.blockLength = 1'024; }},
        {"overlapping regions", [](RecoveryRecord& r) { r.runs[1].first = 10'239'999; }},
        {"a region past the content", [](RecoveryRecord& r) { r.runs[1].first = 10'241'000; }},
        {"a trailer of another length", [](RecoveryRecord& r) { r.endBytes.resize(16); }},
        {"a name with a folder in it", [](RecoveryRecord& r) { r.nameAfter = u"../x.vnv"; }},
        {"a unit count off by one", [](RecoveryRecord& r) { ++r.unitCount; }},
    };
    for (const Case& c : cases) {
        RecoveryRecord record = SampleRecord();
        c.change(record);
        const std::vector<uint8_t> header = EncodeRecordHeader(record, RecordKey(u""));
        RecoveryRecord read;
        size_t length = 0;
        EXPECT_FALSE(DecodeRecordHeader(header.data(), header.size(), read, length)) << c.what;
    }
}

// The tag holds under the key of the password it was made with and no other, and covers every
// byte of the header but its own checksum: a header changed anywhere and its checksum made right
// again (as anyone can) no longer carries its tag.
TEST(RecoveryRecord, TheTagHoldsOnlyForItsPasswordAndItsBytes) {
    RecoveryRecord record = SampleRecord();
    record.unitsDigest.fill(0x5A);
    const std::vector<uint8_t> header = EncodeRecordHeader(record, RecordKey(u"pw"));
    struct Case {
        const char* what;
        std::u16string password;
        bool holds;
    };
    const Case cases[] = {
        {"its password", u"pw", true},
        {"another password", u"pX", false},
        {"the default key", u"", false},
        {"its password and a NUL", std::u16string(u"pw\0", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordTagHolds(header.data(), header.size(), RecordKey(c.password)), c.holds)
            << c.what;
    }
    const RecordKey key(u"pw");
    for (size_t i = 0; i + 8 < header.size(); ++i) {
        Bytes changed(header.begin(), header.end());
        changed[i] ^= 0x01;
        StoreLittleEndian(changed.data() + changed.size() - 8,
                          UnitChecksum(changed.data(), changed.size() - 8));
        EXPECT_FALSE(RecordTagHolds(changed.data(), changed.size(), key)) << i;
    }
}

TEST(RecoveryRecord, AnEarlierReleasesHeaderIsStillRead) {
    const RecoveryRecord record = SampleRecord();
    const std::vector<uint8_t> header = EncodeRecordHeader(record, RecordKey(u"pw"));
    Bytes file(header.begin(), header.end());
    file.resize(file.size() + 16, 0xEE);  // two unit checksums behind it
    const Bytes earlier = EarlierReleaseRecord(file);
    ASSERT_EQ(RecordVersionOf(earlier), kRecordEarlierVersion);
    RecoveryRecord read;
    size_t length = 0;
    ASSERT_TRUE(DecodeRecordHeader(earlier.data(), earlier.size(), read, length));
    EXPECT_EQ(length, header.size() - 64);
    EXPECT_EQ(read.version, kRecordEarlierVersion);
    EXPECT_EQ(EncodeRecordHeader(read, RecordKey(u"pw")).size(), header.size());
    EXPECT_EQ(read.nameAfter, record.nameAfter);
    EXPECT_EQ(read.endBytes, record.endBytes);
    EXPECT_EQ(read.unitCount, record.unitCount);
    EXPECT_EQ(read.runs.size(), record.runs.size());
    EXPECT_EQ(Bytes(earlier.begin() + static_cast<std::ptrdiff_t>(length), earlier.end()),
              Bytes(16, 0xEE));
}

// A file left in the middle of an in-place job: the job failed at a write and every write after
// it failed too, so it could not roll back; its record is beside it.
class Interrupted : public ::testing::Test {
protected:
    void SetUp() override {
        scenario = MakeInPlaceScenario("Method3Scramble");
        WriteFile(Work(), scenario.before);
        FaultyFiles failing(Fault{OpKind::Write, 30, FaultMode::Eio, true});
        const JobResult job = RunJob(Work(), JobSetupFor(&failing, scenario.password));
        ASSERT_EQ(job.result, 0);
        ASSERT_EQ(job.ioError, EIO);
        ASSERT_TRUE(Exists(Record()));
        ASSERT_NE(ReadFile(Work()), scenario.before);
    }

    std::string Work() const { return dir / scenario.workName; }
    std::string Record() const { return U8(RecordPath(U16(Work()))); }
    JobSetup JobSetupFor(platform::FileSystem* files, const std::u16string& password) const {
        JobSetup setup;
        setup.kind = scenario.kind;
        setup.password = password;
        setup.files = files;
        return setup;
    }
    // Recovery with `password` is refused with `text` and changes nothing.
    void ExpectRefused(const std::u16string& password, const std::u16string& text,
                       const std::string& what) {
        const auto before = Snapshot(dir.path());
        const JobResult recovered = RunRecover(Work(), JobSetupFor(nullptr, password));
        EXPECT_EQ(recovered.result, 0) << what;
        EXPECT_EQ(recovered.text, text) << what;
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
        // A job on the file is refused the same way before its first pass.
        const JobResult job = RunJob(Work(), JobSetupFor(nullptr, password));
        EXPECT_EQ(job.text, text) << what;
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
    }
    // Recovery leaves the file as it was before the job; `already` allows that it found it so,
    // with nothing left to do.
    void ExpectRolledBack(bool already = false) {
        const JobResult recovered = RunRecover(Work(), JobSetupFor(nullptr, scenario.password));
        EXPECT_EQ(recovered.result, 1);
        EXPECT_TRUE(recovered.text == msg::kRecoveryRolledBack ||
                    (already && recovered.text == msg::kRecoveryNone))
            << U8(recovered.text);
        std::string found;
        EXPECT_TRUE(FolderHolds(dir.path(), {{scenario.workName, &scenario.before}}, found))
            << found;
    }

    TempDir dir{MemoryFolder()};
    InPlaceScenario scenario;
};

TEST_F(Interrupted, AWrongPasswordIsDetectedAndChangesNothing) {
    ExpectRefused(u"wrong", msg::kRecoveryUnverifiable, "another password");
    ExpectRefused(u"", msg::kRecoveryUnverifiable, "the default key");
    ExpectRolledBack();
    // Idempotent: nothing is left to do.
    EXPECT_EQ(RunRecover(Work(), JobSetupFor(nullptr, scenario.password)).text, msg::kRecoveryNone);
}

TEST_F(Interrupted, ARecordThatDoesNotMatchItsFileChangesNothing) {
    const Bytes record = ReadFile(Record());
    const Bytes middle = ReadFile(Work());
    struct Case {
        const char* what;
        size_t recordByte;  // SIZE_MAX: the record stays as it is
        bool cutFile;       // one byte cut off the file's end
        std::u16string text;
    };
    const Case cases[] = {
        {"a file of another size", SIZE_MAX, true, msg::kRecoveryRecordMismatch},
        {"a damaged unit checksum", record.size() - 5, false, msg::kRecoveryUnverifiable},
    };
    for (const Case& c : cases) {
        Bytes damaged = record;
        if (c.recordByte != SIZE_MAX) damaged[c.recordByte] ^= 0x01;
        WriteFile(Record(), damaged);
        Bytes file = middle;
        if (c.cutFile) file.pop_back();
        WriteFile(Work(), file);
        ExpectRefused(scenario.password, c.text, c.what);
    }
    // A header that does not read back whole is not a record this program wrote: it is left
    // alone with a note naming it, and changes nothing.
    Bytes damaged = record;
    damaged[20] ^= 0x01;
    WriteFile(Record(), damaged);
    WriteFile(Work(), middle);
    const auto before = Snapshot(dir.path());
    const JobResult ignored = RunRecover(Work(), JobSetupFor(nullptr, scenario.password));
    EXPECT_EQ(ignored.result, 1);
    EXPECT_EQ(ignored.text, msg::kRecoveryNone);
    EXPECT_EQ(ignored.notes,
              std::vector<std::string>{Record() + ": " + U8(msg::kSideFileNotARecord)});
    EXPECT_TRUE(Snapshot(dir.path()) == before);

    // A copy of the file in its place (the same bytes, another identity): only the file the
    // record names is recovered.
    WriteFile(Record(), record);
    ASSERT_EQ(std::remove(Work().c_str()), 0);
    WriteFile(Work(), middle);
    ExpectRefused(scenario.password, msg::kRecoveryRecordMismatch, "a copy of the file");
}

TEST_F(Interrupted, ARecoveryCutOffAnywhereIsFinishedByTheNext) {
    // The recovery's own writes, syncs and removal, rebuilt as a crash at each point left them.
    const uint64_t workId = IdOf(Work());
    const uint64_t recordId = IdOf(Record());
    const Bytes middle = ReadFile(Work());
    const Bytes record = ReadFile(Record());
    FaultyFiles recording;
    recording.RecordEvents();
    ASSERT_EQ(RunRecover(Work(), JobSetupFor(&recording, scenario.password)).result, 1);
    const std::string recordName = Record().substr(dir.path().size() + 1);
    const CrashStates states(
        {{scenario.workName, workId, &middle}, {recordName, recordId, &record}},
        recording.Events());
    for (size_t point = 0; point < states.Points(); ++point) {
        for (size_t names = 0; names < states.NameStates(point); ++names) {
            states.Materialize(point, names, 0.5, static_cast<uint32_t>(point), dir.path());
            SCOPED_TRACE("recovery cut off before its event " + std::to_string(point) +
                         ", name state " + std::to_string(names));
            ExpectRolledBack(true);
        }
    }
}

// A file system on which reads of the recovery record fail with EIO (a bad sector, a drive
// pulled out): from its `from`-th read on (counting from 1), the header's read being the first.
class RecordReadsFail : public platform::SystemFileSystem {
public:
    explicit RecordReadsFail(uint64_t from) : from_(from) {}

    platform::FileHandle OpenSideFile(const platform::Folder& folder,
                                      const std::u16string& name) override {
        platform::FileHandle file = SystemFileSystem::OpenSideFile(folder, name);
        if (name.ends_with(kRecordSuffix) && file.IsOpen()) recordFd_ = file.fd();
        return file;
    }
    size_t ReadAt(const platform::FileHandle& file, void* buffer, size_t count,
                  uint64_t offset) override {
        if (file.fd() == recordFd_ && ++reads_ >= from_) {
            platform::SetLastError(EIO);
            return 0;
        }
        return SystemFileSystem::ReadAt(file, buffer, count, offset);
    }

private:
    const uint64_t from_;
    int recordFd_ = -1;
    uint64_t reads_ = 0;
};

TEST_F(Interrupted, ARecordThatCannotBeReadIsNeverTakenForNone) {
    // Its header, or its unit checksums once the header has been read: either way the job it
    // describes is not known, and nothing is done to the file.
    for (const uint64_t from : {1u, 2u}) {
        const std::string what = "record reads failing from read " + std::to_string(from);
        const auto before = Snapshot(dir.path());
        RecordReadsFail failing(from);
        const JobResult recovered = RunRecover(Work(), JobSetupFor(&failing, scenario.password));
        EXPECT_EQ(recovered.result, 0) << what;
        EXPECT_EQ(recovered.text, msg::kRecoveryRecordUnreadable)
            << what << ": " << U8(recovered.text);
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
        RecordReadsFail failingAgain(from);
        const JobResult job = RunJob(Work(), JobSetupFor(&failingAgain, scenario.password));
        EXPECT_EQ(job.text, msg::kRecoveryRecordUnreadable) << what << ": " << U8(job.text);
        EXPECT_TRUE(Snapshot(dir.path()) == before) << what;
    }
    // Read again, the record finishes the job.
    ExpectRolledBack();
}

// A file system that, when the work file is moved, tries what another process would: to open
// it for writing, taking the lock every writer takes.
class LockProbe : public platform::SystemFileSystem {
public:
    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override {
        if (from[0] != u'.') {  // not the recovery record
            const platform::FileHandle other = platform::OpenExisting(
                folder.PathOf(from), platform::Access::ReadWrite, platform::Sharing::ReadOnly);
            othersCouldWrite = othersCouldWrite || other.IsOpen();
        }
        ++moves;
        return SystemFileSystem::MoveNoReplace(folder, from, to);
    }
    bool othersCouldWrite = false;
    int moves = 0;
};

TEST(InPlaceLock, HeldUntilTheMoveIsDone) {
    TempDir dir(MemoryFolder());
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 61));
    for (const int32_t kind : {kScramble, kRestore}) {
        LockProbe probe;
        const std::string path = dir / (kind == kScramble ? "a.bin" : "a.bin.vnv");
        const JobResult job = RunJob(path, {.kind = kind, .files = &probe});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(probe.moves, 2) << "the record's and the file's";
        EXPECT_FALSE(probe.othersCouldWrite) << kind;
    }
}

// A file system that stops right before the job moves its record into place (its temp written,
// the work file locked), tells `reached`, and goes on when `goOn` says so or is closed.
class PauseBeforeTheRecordsMove : public platform::SystemFileSystem {
public:
    PauseBeforeTheRecordsMove(int reached, int goOn) : reached_(reached), goOn_(goOn) {}

    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override {
        if (!paused_ && from.ends_with(TempNameOf(kRecordSuffix))) {
            paused_ = true;
            char signal = 'r';
            if (write(reached_, &signal, 1) == 1) (void)!read(goOn_, &signal, 1);
        }
        return SystemFileSystem::MoveNoReplace(folder, from, to);
    }

private:
    const int reached_;
    const int goOn_;
    bool paused_ = false;
};

TEST(StaleTemps, AJobUnderWayKeepsItsRecordTempWhenAnotherLooksForLeftovers) {
    // Another process's job stands at its record's move; a second job on the file looks for
    // record temps that a killed job left: the lock tells it this one's job is alive.
    TempDir dir(MemoryFolder());
    const std::string work = dir / "a.bin";
    const Bytes plain = RandomBytes(20'480'999, 71);
    WriteFile(work, plain);
    const std::string temp = U8(RecordTempPath(U16(work)));
    int reached[2];
    int goOn[2];
    ASSERT_EQ(pipe2(reached, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(goOn, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the parent's end of each pipe stays open there, so that closing it is seen here.
        close(reached[0]);
        close(goOn[1]);
        PauseBeforeTheRecordsMove files(reached[1], goOn[0]);
        const JobResult job = RunJob(work, {.kind = kScramble, .password = u"pw", .files = &files});
        _exit(job.result == 1 ? 0 : 1);
    }
    close(reached[1]);
    close(goOn[0]);
    char signal = 0;
    const bool atTheMove = read(reached[0], &signal, 1) == 1;
    const bool tempThere = Exists(temp);
    const JobResult second = RunJob(work, {.kind = kScramble, .password = u"pw"});
    const bool tempKept = Exists(temp);
    close(goOn[1]);
    close(reached[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(atTheMove);
    ASSERT_TRUE(tempThere);
    EXPECT_EQ(second.result, 0) << U8(second.text);
    EXPECT_TRUE(tempKept);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first job failed";
    // The first job finished: the scrambled file, alone, restores to the file.
    const auto left = Snapshot(dir.path());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left.begin()->first, "a.bin.vnv");
    ASSERT_EQ(RunJob(dir / "a.bin.vnv", {.kind = kRestore, .password = u"pw"}).result, 1);
    EXPECT_EQ(ReadFile(work), plain);
}

TEST(BlockCount, NeverTakenFromARecordThatCannotBeRead) {
    // Content 6 bytes under 2 * 1,024,000,000: with the record counted in (as when its length
    // is taken from a failed read) the count would be 2, and a restore would write wrong bytes.
    TempDir dir;
    const uint64_t size = 2'047'999'994;
    const Bytes head = RandomBytes(10'240'000, 62);
    const Bytes tail = RandomBytes(10'240'000, 63);
    MakeSparseFile(dir / "big", size, head, tail);
    ASSERT_EQ(RunJob(dir / "big", {.kind = kScramble}).result, 1);
    const std::string scrambled = dir / "big.vnv";
    const Bytes ends = ReadAt(scrambled, 0, 10'240'000);

    // Each read of the 32-byte record (in the check pass and in the restore pass) fails once.
    const Fault readsOfTheRecord{OpKind::Read, UINT64_MAX, FaultMode::Eio, false, 32};
    FaultyFiles counting(readsOfTheRecord);
    ASSERT_EQ(RunJob(scrambled, {.kind = kRestore, .files = &counting}).result, 1);
    ASSERT_TRUE(Exists(dir / "big"));
    ASSERT_EQ(RunJob(dir / "big", {.kind = kScramble}).result, 1);
    ASSERT_GE(counting.Count(OpKind::Read), 6u);
    for (uint64_t k = 1; k <= counting.Count(OpKind::Read); ++k) {
        Fault fault = readsOfTheRecord;
        fault.k = k;
        FaultyFiles faulty(fault);
        const JobResult job = RunJob(scrambled, {.kind = kRestore, .files = &faulty});
        if (job.result == 1) {
            // A read the job can do without (the recovery record started during the check):
            // the restore is right all the same.
            EXPECT_EQ(ReadAt(dir / "big", 0, 10'240'000), head) << k;
            EXPECT_EQ(ReadAt(dir / "big", size - 10'240'000, 10'240'000), tail) << k;
            ASSERT_EQ(RunJob(dir / "big", {.kind = kScramble}).result, 1);
            continue;
        }
        EXPECT_EQ(FileSize(scrambled), size + 32) << k;
        EXPECT_EQ(ReadAt(scrambled, 0, 10'240'000), ends) << k;
        EXPECT_FALSE(Exists(dir / "big")) << k;
    }
    const JobResult job = RunJob(scrambled, {.kind = kRestore});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    EXPECT_EQ(ReadAt(dir / "big", 0, 10'240'000), head);
    EXPECT_EQ(ReadAt(dir / "big", size - 10'240'000, 10'240'000), tail);
}

}  // namespace
}  // namespace varnok::test
