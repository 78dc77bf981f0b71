#include "recovery/Recovery.h"

#include <unistd.h>

#include <cerrno>

#include "format/FileNames.h"
#include "platform/NameReservation.h"
#include "platform/Text.h"
#include "recovery/RecordTrust.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryWalk.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"
#include "work/OpenRetries.h"
#include "work/Refusal.h"
#include "work/WorkFolder.h"

namespace varnok {

using namespace platform;

namespace {

enum class Lookup { None, Found, Mismatch, Failed };

struct Found {
    TrustedRecord record;
    std::u16string name;  // the name the record's file has now
};

// What the job looks for its file's record with: the file at its name (when there is one) and
// whose records this user may trust beside it.
struct Subject {
    std::u16string name;
    bool present = false;
    NameInfo info;
    WorkFileAccess access;
    bool othersMayWrite = false;
    // Whether a file is known by its identity; where the file system makes identities up at
    // each mount, by its name (and then its size and its bytes, which recovery checks).
    bool idsLast = true;
};

bool HasId(EncDecWork& work, const Subject& subject, const std::u16string& name, uint64_t id) {
    NameInfo info;
    return work.files->LookUp(work.folder, name, false, info) &&
           info.type == NameInfo::Type::File && (info.id == id || !subject.idsLast);
}

// The plain names a record for `name` may be under: its own, and without ".vnv".
std::vector<std::u16string> PlainCandidates(const std::u16string& name) {
    std::vector<std::u16string> plain{name};
    const std::u16string restored = RestoredName(name);
    if (restored != name) plain.push_back(restored);
    return plain;
}

// Who may change the file a record beside `name` is about: the file at the name, or at the
// name it has before or after a job; the user running this job alone when none is there.
WorkFileAccess FileAccessOf(EncDecWork& work, const std::u16string& name) {
    for (const std::u16string& candidate :
         {name, RestoredName(name), name + std::u16string(kScrambledExtension)}) {
        NameInfo info;
        if (work.files->LookUp(work.folder, candidate, false, info)) return {info.owner, info.mode};
    }
    return {static_cast<uint32_t>(geteuid()), 0};
}

// Whether a trusted record is the record of the subject's file: one whose names include the
// subject's and whose file (by its identity) is there, or is under its other name while
// nothing is at the subject's. A record whose file is under neither name does not match.
Lookup Match(EncDecWork& work, const Subject& subject, TrustedRecord& trusted, Found& found) {
    const RecoveryRecord& record = trusted.record;
    const std::u16string& name = subject.name;
    if (name != record.nameBefore && name != record.nameAfter) return Lookup::None;
    if (HasId(work, subject, name, record.fileId)) {
        found = {std::move(trusted), name};
        return Lookup::Found;
    }
    const std::u16string other = name == record.nameBefore ? record.nameAfter : record.nameBefore;
    if (other != name && HasId(work, subject, other, record.fileId)) {
        // Another file stands at this name: the record is its neighbour's, not its own.
        if (subject.present) return Lookup::None;
        found = {std::move(trusted), other};
        return Lookup::Found;
    }
    return Lookup::Mismatch;
}

// The records of the file with the plain name `plain`: under the usual name and, where
// something untrusted stands there or others may create names in the folder, under names of
// their own (SideFiles.h).
Lookup SearchRecordsOf(EncDecWork& work, const Subject& subject, const std::u16string& plain,
                       Found& found) {
    std::vector<std::u16string> names{RecordName(plain)};
    const size_t notesBefore = work.notes.size();
    TrustedRecord trusted;
    bool listed = false;
    for (size_t i = 0; i < names.size(); ++i) {
        switch (CheckRecord(work, names[i], subject.access, trusted)) {
            case RecordCheck::Failed: return Lookup::Failed;
            case RecordCheck::Trusted: {
                const Lookup match = Match(work, subject, trusted, found);
                if (match != Lookup::None) return match;
                break;
            }
            case RecordCheck::Absent:
            case RecordCheck::Ignored: break;
        }
        const bool scan = subject.othersMayWrite || work.notes.size() != notesBefore;
        if (!listed && scan) {
            listed = true;
            const std::u16string prefix = OwnRecordPrefix(plain);
            std::vector<std::u16string> own;
            ListNames(work.folder, prefix, own);
            for (std::u16string& name : own) {
                if (IsOwnRecordName(name, prefix, false)) names.push_back(std::move(name));
            }
        }
    }
    return Lookup::None;
}

// A file with more than one name may have had its job under another name in this folder: the
// record of that name is found by the file's identity.
Lookup SearchRecordsOfOtherNames(EncDecWork& work, const Subject& subject, Found& found) {
    std::vector<std::u16string> names;
    ListNames(work.folder, u".", names);
    const size_t notesBefore = work.notes.size();
    Lookup result = Lookup::None;
    for (const std::u16string& name : names) {
        if (!CarriesRecordSuffix(name)) continue;
        TrustedRecord trusted;
        if (CheckRecord(work, name, subject.access, trusted) != RecordCheck::Trusted ||
            trusted.record.fileId != subject.info.id) {
            continue;
        }
        for (const std::u16string* other :
             {&trusted.record.nameBefore, &trusted.record.nameAfter}) {
            if (HasId(work, subject, *other, subject.info.id)) {
                const std::u16string at = *other;
                found = {std::move(trusted), at};
                result = Lookup::Found;
                break;
            }
        }
        if (result == Lookup::None) result = Lookup::Mismatch;
        break;
    }
    // The records of the folder's other files are theirs to note.
    work.notes.resize(notesBefore);
    return result;
}

Lookup FindRecord(EncDecWork& work, const Subject& subject, Found& found) {
    for (const std::u16string& plain : PlainCandidates(subject.name)) {
        const Lookup lookup = SearchRecordsOf(work, subject, plain, found);
        if (lookup != Lookup::None) return lookup;
    }
    if (subject.present && subject.info.links > 1) {
        return SearchRecordsOfOtherNames(work, subject, found);
    }
    return Lookup::None;
}

// Removes a record left half written by a job that was cut off before its first write, once
// this process holds the file: only a job holding it writes that record. Only this user's own
// side files are removed.
void RemoveStaleTemps(EncDecWork& work, const Subject& subject) {
    for (const std::u16string& plain : PlainCandidates(subject.name)) {
        std::vector<std::u16string> temps;
        const std::u16string record = RecordName(plain);
        NameInfo info;
        const bool recordNameTaken = work.files->LookUp(work.folder, record, false, info);
        if (!recordNameTaken && IsOwnSideFile(work, TempNameOf(record), subject.access.owner)) {
            temps.push_back(TempNameOf(record));
        }
        // Records under names of their own are written where the usual name was taken or
        // others may create names.
        if (subject.othersMayWrite || recordNameTaken) {
            const std::u16string prefix = OwnRecordPrefix(plain);
            std::vector<std::u16string> own;
            ListNames(work.folder, prefix, own);
            for (const std::u16string& name : own) {
                if (IsOwnRecordName(name, prefix, true) &&
                    IsOwnSideFile(work, name, subject.access.owner)) {
                    temps.push_back(name);
                }
            }
        }
        if (temps.empty()) continue;
        const FileHandle held = work.files->OpenExisting(work.folder, subject.name,
                                                         Access::ReadWrite, Sharing::ReadOnly);
        if (!held.IsOpen()) continue;
        for (const std::u16string& temp : temps) work.files->Remove(work.folder, temp);
    }
}

// Finishes the job of the record found.
int Finish(CEncDec& engine, EncDecWork& work, const Subject& subject, Found& found,
           std::u16string& pathNow) {
    pathNow = work.folder.PathOf(found.name);
    const FileHandle file = OpenWithRetries(engine, work, found.name, Access::ReadWrite);
    if (!file.IsOpen()) return Refuse(work, FormatMessageText(msg::kCannotOpen, engine.lastError));

    // Under the lock: the job that held the file may have finished meanwhile.
    NameInfo info;
    if (!GetInfo(file, info)) return Refuse(work, msg::kRecoveryRecordMismatch);
    TrustedRecord now;
    switch (CheckRecord(work, found.record.name, {info.owner, info.mode}, now)) {
        case RecordCheck::Absent:
        case RecordCheck::Ignored: return 1;
        case RecordCheck::Failed: return Refuse(work, msg::kRecoveryRecordUnreadable);
        case RecordCheck::Trusted: break;
    }
    const RecoveryRecord& record = now.record;
    if ((subject.idsLast && info.id != record.fileId) ||
        (found.name != record.nameBefore && found.name != record.nameAfter)) {
        return Refuse(work, msg::kRecoveryRecordMismatch);
    }
    // A record not made with this job's password is refused as a wrong password is: a record of
    // the user's own job under a wrong password looks the same as one made by someone else.
    switch (BindingOf(work, now)) {
        case Binding::Holds: break;
        case Binding::OtherPassword: return Refuse(work, msg::kRecoveryUnverifiable);
        case Binding::Unreadable:
            engine.ioError = LastError();
            return Refuse(work, msg::kRecoveryRecordUnreadable);
    }
    const JobStage stage = StageOf(*work.files, record, file, found.name);
    if (stage == JobStage::Unknown) return Refuse(work, msg::kRecoveryRecordMismatch);
    const bool after = stage == JobStage::After;
    switch (RecoverWithRecord(engine, work, record, file, now.file, now.headerLength, now.name,
                              after)) {
        case WalkResult::Done:
            // A move cut off where names are reserved first leaves a reservation under the
            // name the file does not have.
            RemoveStaleReservation(work.folder, after ? record.nameBefore : record.nameAfter);
            work.recoveryText = after ? msg::kRecoveryFinished : msg::kRecoveryRolledBack;
            pathNow = work.folder.PathOf(after ? record.nameAfter : record.nameBefore);
            return 1;
        case WalkResult::Unverifiable: return Refuse(work, msg::kRecoveryUnverifiable);
        case WalkResult::NotAJob:
            work.notes.push_back({work.folder.PathOf(now.name), msg::kSideFileNotARecord});
            return 1;
        case WalkResult::Failed:
            engine.ioError = work.files->LastFailure();
            return Refuse(work, FormatMessageText(msg::kRecoveryFailed, engine.ioError));
    }
    return 0;
}

int Recover(CEncDec& engine, EncDecWork& work, std::u16string& pathNow) {
    pathNow = work.workPath;
    if (!OpenWorkFolder(engine, work)) return 0;
    Subject subject;
    subject.name = FileNameOf(work.workPath);
    // A move cut off where names are reserved first (NameReservation.h) leaves a reservation
    // under one of the file's names.
    for (const std::u16string& name : {subject.name, RestoredName(subject.name),
                                       subject.name + std::u16string(kScrambledExtension)}) {
        RemoveStaleReservation(work.folder, name);
    }
    subject.present = work.files->LookUp(work.folder, subject.name, false, subject.info);
    // A name that cannot be looked up says why (too long, a folder on the way that may not be
    // searched); a missing one may be under its other name.
    if (!subject.present && LastError() != ENOENT) {
        const int code = LastError();
        engine.ioError = code;
        return RefuseWithCode(engine, work, msg::kWorkFileMissing, code);
    }
    subject.access = FileAccessOf(work, subject.name);
    subject.othersMayWrite = OthersMayWriteIn(work.folder);
    subject.idsLast = IdsLastAcrossMounts(work.folder);

    Found found;
    switch (FindRecord(work, subject, found)) {
        case Lookup::None: RemoveStaleTemps(work, subject); return 1;
        case Lookup::Failed:
            engine.ioError = LastError();
            return Refuse(work, msg::kRecoveryRecordUnreadable);
        case Lookup::Mismatch: return Refuse(work, msg::kRecoveryRecordMismatch);
        case Lookup::Found: break;
    }
    // The walk builds its own key stream over the buffers and leaves the pass state to the
    // job's own passes, which set it up afresh.
    const Method method = work.method;
    const uint64_t blockLength = work.blockLength;
    const int result = Finish(engine, work, subject, found, pathNow);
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
        NameInfo info;
        if (!work.files->LookUp(work.folder, FileNameOf(work.workPath), true, info) ||
            info.type == NameInfo::Type::Folder) {
            const int code = info.type == NameInfo::Type::Folder ? EISDIR : LastError();
            return RefuseWithCode(engine, work, msg::kWorkFileMissing, code);
        }
        SetResultText(work, msg::kRecoveryNone);
    } else {
        SetResultText(work, work.recoveryText);
    }
    work.outputPath = pathNow;
    return 1;
}

}  // namespace varnok
