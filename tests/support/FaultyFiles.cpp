/*
 * Passes a job's file calls on to the real file system and steps in around them. A call of a kind
 * that can be failed first asks Injected, which counts it and decides whether it fails outright,
 * moves fewer bytes or goes through. Once the real call has made a change, Note stores it as a
 * FileEvent, and writes and copies then reach AfterWrite, which may kill the process. Counts and
 * events share one mutex; the recording and kill settings are read without it, so set them before
 * the job starts.
 */
#include "FaultyFiles.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace varnok::test {

using namespace platform;

namespace {

// Indexes both counts_ and kNames, so a new OpKind needs a place in each, in the same order.
size_t Index(OpKind kind) { return static_cast<size_t>(kind); }

// A short transfer of `count` bytes at `offset`: up to the last page boundary of the file at or
// before half of them.
size_t ShortCount(size_t count, uint64_t offset) {
    // A transfer of 10,000 bytes at offset 100 has its half at 5,100, which rounds down to 4,096,
    // so 3,996 bytes move. With 4,096 bytes at offset 0 the half, 2,048, rounds down to 0 and
    // nothing moves.
    constexpr uint64_t kPage = 4096;
    const uint64_t half = (offset + count / 2) / kPage * kPage;
    return half > offset ? static_cast<size_t>(half - offset) : 0;
}

// Seeks by 0, which moves nothing, and calls the platform function itself so that this lookup does
// not pass through FaultyFiles.
uint64_t PositionOf(const FileHandle& file) {
    uint64_t at = 0;
    platform::Seek(file, 0, Origin::Current, &at);
    return at;
}

uint64_t IdOf(const FileHandle& file) {
    uint64_t id = 0;
    GetFileId(file, id);
    return id;
}

std::string Utf8(const std::u16string& path) {
    std::string out;
    Utf16ToUtf8(path, out);
    return out;
}

}  // namespace

const char* Name(OpKind kind) {
    static const char* const kNames[] = {"read", "write", "sync", "rename", "truncate", "allocate"};
    return kNames[Index(kind)];
}

uint64_t FaultyFiles::Count(OpKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_[Index(kind)];
}

std::vector<FileEvent> FaultyFiles::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

bool FaultyFiles::Injected(OpKind kind, int& code, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A transfer of another size goes through uncounted, so k counts only those of the chosen
    // size. Kinds other than the fault's are still counted.
    if (fault_ && fault_->bytes != 0 && fault_->kind == kind && bytes != fault_->bytes) {
        return false;
    }
    const uint64_t n = ++counts_[Index(kind)];
    if (!fault_ || fault_->kind != kind) return false;
    // With k = 3 the third operation fails, and with `persistent` the fourth and later ones too.
    // The failed ones are already counted, so Count includes them.
    if (n != fault_->k && !(fault_->persistent && n > fault_->k)) return false;
    const bool transfers = kind == OpKind::Read || kind == OpKind::Write;
    switch (fault_->mode) {
        case FaultMode::Eio: code = EIO; break;
        case FaultMode::NoSpace: code = ENOSPC; break;
        // Code 0 together with a true return tells the caller to shorten the transfer instead of
        // failing it.
        case FaultMode::Short: code = transfers ? 0 : EIO; break;
    }
    return true;
}

// Returns false so that `real call || Fails(LastError())` is the method's whole result; the right
// side runs only when the real call failed.
bool FaultyFiles::Fails(int code) {
    SetLastError(code);
    NoteFailure(code);
    return false;
}

void FaultyFiles::Note(FileEvent event) {
    if (!recording_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

void FaultyFiles::AfterWrite() {
    uint64_t n;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken under the lock so that, of several writing threads, just one gets the number
        // killAfter_. A write failed outright by a fault returns before this and is not counted; a
        // shortened one is, even at 0 bytes.
        n = ++writes_;
    }
    if (killAfter_ != 0 && n == killAfter_) kill(getpid(), SIGKILL);
}

Folder FaultyFiles::OpenFolder(const std::u16string& path) {
    Folder folder = real_.OpenFolder(path);
    if (!folder.IsOpen()) NoteFailure(LastError());
    return folder;
}

bool FaultyFiles::LookUp(const Folder& folder, const std::u16string& name, bool follow,
                         NameInfo& info) {
    return real_.LookUp(folder, name, follow, info);
}

FileHandle FaultyFiles::OpenExisting(const Folder& folder, const std::u16string& name,
                                     Access access, Sharing sharing) {
    FileHandle handle = real_.OpenExisting(folder, name, access, sharing);
    if (!handle.IsOpen()) NoteFailure(LastError());
    return handle;
}

FileHandle FaultyFiles::OpenSideFile(const Folder& folder, const std::u16string& name) {
    return real_.OpenSideFile(folder, name);
}

FileHandle FaultyFiles::Reopen(const FileHandle& file, Access access) {
    FileHandle handle = real_.Reopen(file, access);
    if (!handle.IsOpen()) NoteFailure(LastError());
    return handle;
}

FileHandle FaultyFiles::CreateNew(const Folder& folder, const std::u16string& name) {
    FileHandle handle = real_.CreateNew(folder, name);
    if (!handle.IsOpen()) {
        NoteFailure(LastError());
    } else {
        Note({FileEvent::Type::Create, IdOf(handle), Utf8(folder.PathOf(name))});
    }
    return handle;
}

FileHandle FaultyFiles::CreateUnique(const Folder& folder, const std::u16string& prefix,
                                     const std::u16string& suffix, std::u16string& name) {
    FileHandle handle = real_.CreateUnique(folder, prefix, suffix, name);
    if (!handle.IsOpen()) {
        NoteFailure(LastError());
    } else {
        // `name` is filled in by the real call, so the path can be built only now.
        Note({FileEvent::Type::Create, IdOf(handle), Utf8(folder.PathOf(name))});
    }
    return handle;
}

bool FaultyFiles::GetSize(const FileHandle& file, uint64_t& size) {
    return real_.GetSize(file, size) || Fails(LastError());
}

bool FaultyFiles::Seek(const FileHandle& file, int64_t offset, Origin origin,
                       uint64_t* newPosition) {
    return real_.Seek(file, offset, origin, newPosition) || Fails(LastError());
}

size_t FaultyFiles::Read(const FileHandle& file, void* buffer, size_t count) {
    int code = 0;
    if (Injected(OpKind::Read, code, count)) {
        if (code != 0) return Fails(code), 0;
        SetLastError(0);
        return real_.Read(file, buffer, ShortCount(count, PositionOf(file)));
    }
    const size_t done = real_.Read(file, buffer, count);
    // Fewer bytes without an error code, as at the end of a file, are not noted as a failure.
    if (done != count && LastError() != 0) NoteFailure(LastError());
    return done;
}

size_t FaultyFiles::ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) {
    int code = 0;
    if (Injected(OpKind::Read, code, count)) {
        if (code != 0) return Fails(code), 0;
        SetLastError(0);
        return real_.ReadAt(file, buffer, ShortCount(count, offset), offset);
    }
    const size_t done = real_.ReadAt(file, buffer, count, offset);
    if (done != count && LastError() != 0) NoteFailure(LastError());
    return done;
}

size_t FaultyFiles::Write(const FileHandle& file, const void* buffer, size_t count) {
    // Taken before the write moves it: the short count and the event both need the starting
    // offset.
    const uint64_t at = PositionOf(file);
    int code = 0;
    size_t wanted = count;
    if (Injected(OpKind::Write, code, count)) {
        if (code != 0) return Fails(code), 0;
        wanted = ShortCount(count, at);
    }
    const size_t done = real_.Write(file, buffer, wanted);
    if (done != wanted && LastError() != 0) NoteFailure(LastError());
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Note({FileEvent::Type::Write, IdOf(file), "", "", at, Bytes(bytes, bytes + done)});
    AfterWrite();
    // A shortened write must look like one the system cut short, with fewer bytes and no error.
    // This is done last, since the calls above could leave a code of their own.
    if (wanted != count) SetLastError(0);
    return done;
}

size_t FaultyFiles::WriteAt(const FileHandle& file, const void* buffer, size_t count,
                            uint64_t offset) {
    int code = 0;
    size_t wanted = count;
    if (Injected(OpKind::Write, code, count)) {
        if (code != 0) return Fails(code), 0;
        wanted = ShortCount(count, offset);
    }
    const size_t done = real_.WriteAt(file, buffer, wanted, offset);
    if (done != wanted && LastError() != 0) NoteFailure(LastError());
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Note({FileEvent::Type::Write, IdOf(file), "", "", offset, Bytes(bytes, bytes + done)});
    AfterWrite();
    if (wanted != count) SetLastError(0);
    return done;
}

size_t FaultyFiles::CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                              void* bounce) {
    const uint64_t at = PositionOf(to);
    int code = 0;
    size_t wanted = count;
    if (Injected(OpKind::Write, code, count)) {
        if (code != 0) return Fails(code), 0;
        wanted = ShortCount(count, at);
    }
    const size_t done = real_.CopyRange(from, to, wanted, bounce);
    if (done != wanted && LastError() != 0) NoteFailure(LastError());
    // The event needs the copied bytes, and the caller passes none in, so they are read back from
    // the target. platform::ReadAt bypasses this class's ReadAt, so the extra read is neither
    // counted nor failed.
    if (recording_) {
        Bytes copied(done);
        platform::ReadAt(to, copied.data(), done, at);
        Note({FileEvent::Type::Write, IdOf(to), "", "", at, std::move(copied)});
    }
    AfterWrite();
    if (wanted != count) SetLastError(0);
    return done;
}

bool FaultyFiles::SetEnd(const FileHandle& file) {
    int code = 0;
    if (Injected(OpKind::Truncate, code)) return Fails(code);
    // The file ends where its position stands, so that position is noted as the new size, in the
    // same form as Truncate's event.
    const uint64_t at = PositionOf(file);
    if (!real_.SetEnd(file)) return Fails(LastError());
    Note({FileEvent::Type::Truncate, IdOf(file), "", "", at});
    return true;
}

bool FaultyFiles::Truncate(const FileHandle& file, uint64_t size) {
    int code = 0;
    if (Injected(OpKind::Truncate, code)) return Fails(code);
    if (!real_.Truncate(file, size)) return Fails(LastError());
    Note({FileEvent::Type::Truncate, IdOf(file), "", "", size});
    return true;
}

bool FaultyFiles::Sync(const FileHandle& file) {
    int code = 0;
    if (Injected(OpKind::Sync, code)) return Fails(code);
    if (!real_.Sync(file)) return Fails(LastError());
    // Noted only after a real success, because CrashStates takes the file's earlier writes to be
    // on the disk from this event on.
    Note({FileEvent::Type::Sync, IdOf(file)});
    return true;
}

bool FaultyFiles::Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    int code = 0;
    if (Injected(OpKind::Allocate, code)) return Fails(code);
    return real_.Reserve(file, offset, length) || Fails(LastError());
}

bool FaultyFiles::MoveNoReplace(const Folder& folder, const std::u16string& from,
                                const std::u16string& to) {
    int code = 0;
    if (Injected(OpKind::Rename, code)) return Fails(code);
    if (!real_.MoveNoReplace(folder, from, to)) return Fails(LastError());
    Note({FileEvent::Type::Move, 0, Utf8(folder.PathOf(from)), Utf8(folder.PathOf(to))});
    return true;
}

// No OpKind covers removals, so a Fault cannot hit them; only the real call can fail.
bool FaultyFiles::Remove(const Folder& folder, const std::u16string& name) {
    if (!real_.Remove(folder, name)) return Fails(LastError());
    Note({FileEvent::Type::Remove, 0, Utf8(folder.PathOf(name))});
    return true;
}

bool FaultyFiles::SyncFolder(const Folder& folder) {
    int code = 0;
    // Shares its count with file syncs: with k = 2, one Sync followed by one SyncFolder fails the
    // folder's.
    if (Injected(OpKind::Sync, code)) return Fails(code);
    if (!real_.SyncFolder(folder)) return Fails(LastError());
    Note({FileEvent::Type::SyncFolder, 0, Utf8(folder.path())});
    return true;
}

}  // namespace varnok::test
