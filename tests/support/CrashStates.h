// What a job did to the files, as FaultyFiles records it, and the states a crash at any point of
// it could have left on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"

namespace varnok::test {

// What the job did to the files, in the order it happened, for rebuilding crash states.
// Files are told apart by identity (inode number), names by their path.
struct FileEvent {
    enum class Type { Write, Truncate, Sync, Create, Move, Remove, SyncFolder };
    Type type;
    uint64_t file = 0;    // Write, Truncate, Sync, Create
    std::string name;     // Create, Remove, Move (from)
    std::string target;   // Move (to)
    uint64_t offset = 0;  // Write: where; Truncate: the new size
    Bytes data;           // Write
};

// The files a crash at some point of a recorded job could have left in its folder.
//
// Before the crash point, a file's writes and size changes up to its last sync are on the
// disk; each later write reached it unit by unit (512 bytes on the file's own boundaries),
// each unit with probability `keep`, and each later size change with that probability. Names
// created, moved or removed up to the last sync of the folder are on the disk; of the later
// ones a random first part (the file system keeps them in order).
class CrashStates {
public:
    struct InitialFile {
        std::string name;
        uint64_t id;  // the identity it had when the job ran (and keeps in the folder)
        const Bytes* bytes;
    };
    // `initial`: the folder's files before the job.
    CrashStates(std::vector<InitialFile> initial, std::vector<FileEvent> events)
        : initial_(std::move(initial)), events_(std::move(events)) {}

    // Crash points: before event 0, ..., after the last event.
    size_t Points() const { return events_.size() + 1; }
    // Makes `folder` hold the files a crash just before event `point` left. The files that
    // were there before the job keep their identity: each is found in the folder by it, moved
    // to its name in that state and rewritten in place.
    void Materialize(size_t point, double keep, uint32_t seed, const std::string& folder) const;

private:
    std::vector<InitialFile> initial_;
    std::vector<FileEvent> events_;
};

}  // namespace varnok::test
