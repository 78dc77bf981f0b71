#include "Recovery.h"

#include <cerrno>

#include "Driver.h"
#include "Messages.h"
#include "RecoveryRecord.h"
#include "RecoveryWalk.h"
#include "SideFiles.h"
#include "Text.h"

namespace varnok {

using namespace platform;

namespace {

// The longest header a record can have: the fixed part, four runs, two names and 32 end bytes.
constexpr size_t kLongestHeader = kRecordFixedHeader + 4 * 24 + 2 * 255 + 32 + 8;

bool ReadHeader(FileSystem& files, const std::u16string& path, RecoveryRecord& record,
                size_t& headerLength) {
    const FileHandle file = files.OpenExisting(path, Access::Read, Sharing::ReadOnly);
    if (!file.IsOpen()) return false;
    uint8_t bytes[kLongestHeader];
    const size_t got = files.ReadAt(file, bytes, sizeof bytes, 0);
    return DecodeRecordHeader(bytes, got, record, headerLength);
}

enum class Lookup { None, Found, Unreadable, Mismatch };

struct Found {
    std::u16string recordPath;
    RecoveryRecord record;
    size_t headerLength = 0;
    std::u16string name;  // the name the record's file has now
};

bool HasId(const std::u16string& path, uint64_t id) {
    uint64_t found = 0;
    return FindFileId(path, found) && found == id;
}

// The plain names a record for `path` may be under: its own, and without ".vnv".
std::vector<std::u16string> PlainCandidates(const std::u16string& path) {
    std::vector<std::u16string> plain{path};
    const std::u16string restored = RestoredName(path);
    if (restored != path) plain.push_back(restored);
    return plain;
}

// The record of the file at `path`: one whose names include the path's and whose file (by its
// identity) is there, or is under its other name while nothing is at `path`. A record whose
// file is under neither name does not match.
Lookup FindRecord(EncDecWork& work, const std::u16string& path, Found& found) {
    const std::u16string folder = FolderOf(path);
    const std::u16string name = FileNameOf(path);
    for (const std::u16string& plain : PlainCandidates(path)) {
        found.recordPath = RecordPath(plain);
        if (!NameExists(found.recordPath)) continue;
        if (!ReadHeader(*work.files, found.recordPath, found.record, found.headerLength)) {
            return Lookup::Unreadable;
        }
        const RecoveryRecord& record = found.record;
        if (name != record.nameBefore && name != record.nameAfter) continue;
        if (HasId(path, record.fileId)) {
            found.name = name;
            return Lookup::Found;
        }
        const std::u16string& other = name == record.nameBefore ? record.nameAfter
                                                                : record.nameBefore;
        if (other != name && HasId(folder + other, record.fileId)) {
            // Another file stands at this name: the record is its neighbour's, not its own.
            if (NameExists(path)) continue;
            found.name = other;
            return Lookup::Found;
        }
        return Lookup::Mismatch;
    }
    return Lookup::None;
}

int Refuse(EncDecWork& work, std::u16string_view text) {
    SetResultText(work, text);
    return 0;
}

// Removes a record left half written by a job that was cut off before its first write, once
// this process holds the file: only a job holding it writes that record.
void RemoveStaleTemp(EncDecWork& work, const std::u16string& path) {
    for (const std::u16string& plain : PlainCandidates(path)) {
        const std::u16string temp = RecordTempPath(plain);
        if (!NameExists(temp) || NameExists(RecordPath(plain))) continue;
        const FileHandle held = work.files->OpenExisting(path, Access::ReadWrite, Sharing::ReadOnly);
        if (held.IsOpen()) work.files->Remove(temp);
    }
}

// Finishes the job of the record found; `recovered` tells whether there was anything to do.
int Finish(CEncDec& engine, EncDecWork& work, Found& found, std::u16string& pathNow) {
    const std::u16string folder = FolderOf(work.workPath);
    pathNow = folder + found.name;
    const FileHandle file = OpenWithRetries(engine, work, pathNow, Access::ReadWrite);
    if (!file.IsOpen()) return Refuse(work, FormatMessageText(msg::kCannotOpen, engine.lastError));

    // Under the lock: the job that held the file may have finished meanwhile.
    if (!NameExists(found.recordPath)) return 1;
    RecoveryRecord& record = found.record;
    uint64_t id = 0, size = 0;
    if (!ReadHeader(*work.files, found.recordPath, record, found.headerLength)) {
        return Refuse(work, msg::kRecoveryRecordUnreadable);
    }
    if (!GetFileId(file, id) || id != record.fileId || !work.files->GetSize(file, size)) {
        return Refuse(work, msg::kRecoveryRecordMismatch);
    }
    // The move, or without one the size, tells whether the job had reached its end; the job
    // syncs before either, so the file then has its size after the job. Before it, the size is
    // the one before the job, or on the way to the size after when a scramble was appending
    // its trailer.
    const bool after = record.Moves() ? found.name == record.nameAfter : size == record.sizeAfter;
    const bool appending = record.kind == kScramble && size > record.sizeBefore &&
                           size < record.sizeAfter;
    if (after ? size != record.sizeAfter : size != record.sizeBefore && !appending &&
                                               (!record.Moves() || size != record.sizeAfter)) {
        return Refuse(work, msg::kRecoveryRecordMismatch);
    }
    switch (RecoverWithRecord(engine, work, record, file, found.recordPath, found.headerLength,
                              folder, found.name, after)) {
        case WalkResult::Done:
            work.recoveryText = after ? msg::kRecoveryFinished : msg::kRecoveryRolledBack;
            return 1;
        case WalkResult::Unverifiable: return Refuse(work, msg::kRecoveryUnverifiable);
        case WalkResult::Failed:
            engine.ioError = work.files->LastFailure();
            return Refuse(work, FormatMessageText(msg::kRecoveryFailed, engine.ioError));
    }
    return 0;
}

int Recover(CEncDec& engine, EncDecWork& work, std::u16string& pathNow) {
    pathNow = work.workPath;
    Found found;
    switch (FindRecord(work, work.workPath, found)) {
        case Lookup::None: RemoveStaleTemp(work, work.workPath); return 1;
        case Lookup::Unreadable: return Refuse(work, msg::kRecoveryRecordUnreadable);
        case Lookup::Mismatch: return Refuse(work, msg::kRecoveryRecordMismatch);
        case Lookup::Found: break;
    }
    // The walk builds its own key stream over the buffers and leaves the pass state to the
    // job's own passes, which set it up afresh.
    const int32_t method = work.method;
    const uint64_t blockLength = work.blockLength;
    const int result = Finish(engine, work, found, pathNow);
    work.method = method;
    work.blockLength = blockLength;
    work.crc.Release();
    return result;
}

}  // namespace

int FinishInterruptedJob(CEncDec& engine, EncDecWork& work) {
    std::u16string pathNow;
    return Recover(engine, work, pathNow);
}

int RecoverFile(CEncDec& engine, EncDecWork& work) {
    std::u16string pathNow;
    if (!Recover(engine, work, pathNow)) return 0;
    if (work.recoveryText.empty()) {
        Attributes attributes;
        if (!GetAttributes(work.workPath, attributes) || attributes.isFolder) {
            engine.lastError = static_cast<uint32_t>(attributes.isFolder ? EISDIR : LastError());
            return Refuse(work, FormatMessageText(msg::kWorkFileMissing, engine.lastError));
        }
        SetResultText(work, msg::kRecoveryNone);
    } else {
        SetResultText(work, work.recoveryText);
    }
    work.outputPath = pathNow;
    return 1;
}

}  // namespace varnok
