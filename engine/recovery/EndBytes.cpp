/*
 * Checks and writes a job's end bytes, with the same check before and after the write, so
 * repeating a recovery that already placed them writes nothing.
 */
#include "recovery/EndBytes.h"

#include <cerrno>

namespace varnok {

using namespace platform;

bool HoldsEndBytes(FileSystem& files, const FileHandle& file, const std::vector<uint8_t>& end,
                   uint64_t offset) {
    const FileHandle fresh = files.Reopen(file, Access::Read);
    std::vector<uint8_t> held(end.size());
    // A short read, as from a file that ends too early, counts as not held.
    return fresh.IsOpen() && files.ReadAt(fresh, held.data(), held.size(), offset) == held.size() &&
           held == end;
}

bool PutEndBytes(FileSystem& files, const FileHandle& file, const std::vector<uint8_t>& end,
                 uint64_t offset) {
    if (HoldsEndBytes(files, file, end, offset)) return true;
    {
        // The inner scope ends this handle's life before the check below opens its own.
        const FileHandle fresh = files.Reopen(file, Access::ReadWrite);
        if (!fresh.IsOpen() || files.WriteAt(fresh, end.data(), end.size(), offset) != end.size() ||
            !files.Sync(fresh)) {
            return false;
        }
    }
    if (HoldsEndBytes(files, file, end, offset)) return true;
    // The drive took the write and put it elsewhere: an I/O error the system did not report.
    files.NoteFailure(EIO);
    return false;
}

}  // namespace varnok
