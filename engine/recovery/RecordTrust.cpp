/*
 * Decides whether what stands under a record's name may steer a recovery. CheckRecord judges the
 * name's type, owner, mode and link count, opens it, judges the opened file again and only then
 * decodes the header. The TrustedRecord it fills, open handle included, is what BindingOf needs to
 * tie the record to the job's password. A record turned down as Ignored leaves a note for the
 * user, while Failed leaves none here.
 */
#include "recovery/RecordTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/NameReservation.h"
#include "platform/Text.h"
#include "recovery/InPlacePlan.h"
#include "recovery/RecordKey.h"
#include "work/Messages.h"

namespace varnok {

using namespace platform;

namespace {

constexpr uint32_t kWritableByOthers = S_IWGRP | S_IWOTH;

RecordCheck Ignore(EncDecWork& work, const std::u16string& name, std::u16string reason) {
    work.notes.push_back({work.folder.PathOf(name), std::move(reason)});
    return RecordCheck::Ignored;
}

}  // namespace

// Run by user 1000, only owner 1000 passes, whoever owns the work file. Run by root for a work
// file of user 1000, both 0 and 1000 pass.
bool TrustedOwner(uint32_t owner, uint32_t fileOwner) {
    const uint32_t user = static_cast<uint32_t>(geteuid());
    return owner == user || (user == 0 && owner == fileOwner);
}

bool OthersMayWriteIn(const Folder& folder) {
    // A folder that cannot be examined counts as writable by others, the cautious answer.
    struct stat st;
    if (!folder.IsOpen() || fstat(folder.fd(), &st) != 0) return true;
    // Another owner is enough, whatever the mode says, since an owner can change the mode at will.
    return static_cast<uint32_t>(st.st_uid) != static_cast<uint32_t>(geteuid()) ||
           (st.st_mode & kWritableByOthers) != 0;
}

RecordCheck CheckRecord(EncDecWork& work, const std::u16string& name,
                        const WorkFileAccess& workFile, TrustedRecord& found) {
    FileSystem& files = *work.files;
    // A move cut off on a file system that reserves names first (NameReservation.h).
    if (RemoveStaleReservation(work.folder, name)) return RecordCheck::Absent;
    // Who owns what stands there is known before anything of it is read.
    NameInfo info;
    if (!files.LookUp(work.folder, name, false, info)) {
        if (LastError() == ENOENT) return RecordCheck::Absent;
        return Ignore(work, name, FormatMessageText(msg::kSideFileUnreadable, LastError()));
    }
    // Used on the name and again on the opened file, so both meet the same rules. A record of mode
    // 0664 beside a work file of mode 0644 leaves the group's write bit over and is refused;
    // beside one of mode 0664 nothing is left over and it passes.
    const auto untrusted = [&](const NameInfo& seen) -> const char16_t* {
        if (seen.type == NameInfo::Type::Link) return msg::kSideFileIsLink;
        if (seen.type != NameInfo::Type::File) return msg::kSideFileNotRegular;
        if (!TrustedOwner(seen.owner, workFile.owner)) return msg::kSideFileOtherOwner;
        // Others who may write the work file itself gain nothing by writing its record.
        if ((seen.mode & kWritableByOthers & ~workFile.mode) != 0) {
            return msg::kSideFileWritableByOthers;
        }
        if (seen.links != 1) return msg::kSideFileManyNames;
        return nullptr;
    };
    // Comes before the open, so that a link, pipe or device found here is never opened.
    if (const char16_t* reason = untrusted(info)) return Ignore(work, name, reason);

    FileHandle file = files.OpenSideFile(work.folder, name);
    NameInfo opened;
    if (!file.IsOpen() || !GetInfo(file, opened)) {
        // Taken at once, before another call can replace it. The codes below mostly mean that the
        // name changed or access was refused; an unlisted code is a failure, not a reason to pass
        // the record over.
        const int code = LastError();
        if (code == ENOENT) return RecordCheck::Absent;
        if (code == ELOOP) return Ignore(work, name, msg::kSideFileIsLink);
        if (code == EISDIR || code == kNotRegularFile) {
            return Ignore(work, name, msg::kSideFileNotRegular);
        }
        if (code == EACCES || code == EPERM) {
            return Ignore(work, name, FormatMessageText(msg::kSideFileUnreadable, code));
        }
        return RecordCheck::Failed;
    }
    // What was opened, not only what the look-up saw: the name may have changed in between.
    if (const char16_t* reason = untrusted(opened)) return Ignore(work, name, reason);

    uint8_t bytes[kRecordLongestHeader];
    // Cleared so that a code left by an earlier call is not taken for a read error. A record
    // shorter than the buffer gives a short read too, but then `got` reaches the file's size and
    // the decoder judges what there is.
    SetLastError(0);
    const size_t got = files.ReadAt(file, bytes, sizeof bytes, 0);
    if (got < sizeof bytes && got < opened.size && LastError() != 0) return RecordCheck::Failed;
    size_t headerLength = 0;
    // On a refusal `found.record` may already be changed, so a caller may use `found` only after
    // Trusted.
    if (!DecodeRecordHeader(bytes, got, found.record, headerLength) ||
        !DescribesAJob(found.record)) {
        return Ignore(work, name, msg::kSideFileNotARecord);
    }
    found.name = name;
    // The handle that was checked is handed on, so later reads reach this same file even if the
    // name is moved or replaced.
    found.file = std::move(file);
    found.headerLength = headerLength;
    found.header.assign(bytes, bytes + headerLength);
    return RecordCheck::Trusted;
}

Binding BindingOf(EncDecWork& work, const TrustedRecord& trusted) {
    const RecoveryRecord& record = trusted.record;
    if (record.version == kRecordEarlierVersion) return Binding::Holds;
    // The header's tag is tested first because the digest compared at the end comes from that
    // header; without the tag it would vouch for nothing.
    if (!RecordTagHolds(trusted.header.data(), trusted.headerLength,
                        RecordKey(work.option->password))) {
        return Binding::OtherPassword;
    }
    // The unit checksums the walk reads, as the file holds them now.
    std::vector<uint8_t> chunk(64 * 1024);
    Sha256 units;
    const uint64_t end = trusted.headerLength + 8 * record.unitCount;
    // 20,000 units are 160,000 bytes, read as 65,536, 65,536 and 28,928.
    for (uint64_t at = trusted.headerLength; at < end; at += chunk.size()) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - at));
        SetLastError(0);
        const size_t got = work.files->ReadAt(trusted.file, chunk.data(), count, at);
        // A short read without an error means the record ends before its promised units, which
        // counts as a failed match, not as a read failure.
        if (got != count) return LastError() != 0 ? Binding::Unreadable : Binding::OtherPassword;
        units.Update(chunk.data(), count);
    }
    return SameDigest(units.Final(), record.unitsDigest) ? Binding::Holds : Binding::OtherPassword;
}

// A lighter test than CheckRecord: mode, link count and contents are not looked at, and a failed
// look-up gives false.
bool IsOwnSideFile(EncDecWork& work, const std::u16string& name, uint32_t fileOwner) {
    NameInfo info;
    return work.files->LookUp(work.folder, name, false, info) &&
           info.type == NameInfo::Type::File && TrustedOwner(info.owner, fileOwner);
}

}  // namespace varnok
