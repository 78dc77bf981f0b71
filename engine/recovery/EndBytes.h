// The end bytes of an in-place job (a scramble's trailer, the bytes a restore cuts off) put at
// their place by a recovery.
//
// fusefat puts a short write at the end of a file early when the handle it comes through has
// just read up to there (a recovery's walk reads the last block and then writes the trailer
// after it): the bytes land inside the block, and the file no longer checks. A handle opened
// afresh for the write does not have that state. What was written is read back through another
// fresh open, as the handle that wrote would show it from the page cache, at its place, whatever
// the driver did with it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/FileSystem.h"

namespace varnok {

// Whether the file `file` is open on holds `end` at `offset`, as a fresh open reads it.
bool HoldsEndBytes(platform::FileSystem& files, const platform::FileHandle& file,
                   const std::vector<uint8_t>& end, uint64_t offset);

// Puts `end` at `offset` in the file `file` is open on, unless it is there already: written
// through a fresh open, synced and read back through another. False when a step fails or the
// bytes read back are not those written (the file system's LastFailure then says EIO).
bool PutEndBytes(platform::FileSystem& files, const platform::FileHandle& file,
                 const std::vector<uint8_t>& end, uint64_t offset);

}  // namespace varnok
