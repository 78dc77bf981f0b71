// What a job did to the files, as FaultyFiles records it, and the states a crash at any point of
// it could have left on the disk.
#pragma once

#include <cstdint>
#include <map>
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
    std::string name;     // Create, Remove, Move (from); SyncFolder: the folder's path
    std::string target;   // Move (to)
    uint64_t offset = 0;  // Write: where; Truncate: the new size
    Bytes data;           // Write
};

// The files a crash at some point of a recorded job could have left in its folders.
//
// File data: before the crash point, a file's writes and size changes up to its last sync are
// on the disk; each later write reached it unit by unit (512 bytes on the file's own
// boundaries), each unit with probability `keep`, and each later size change with that
// probability (the file system keeps one file's size changes in order).
//
// Names: a folder's creations, moves and removals up to the job's last sync of that folder are
// on the disk. Of its later ones any set may have reached the disk, each change whole: the file
// system may write the changes of different names in any order, but never a change of a name
// before an earlier change of that same name (a file is moved from a name only once it was
// created or moved there). A sync of one folder does nothing for another, and the sync of a
// file does nothing for its name. Each such set (each folder's, taken together) is one name
// state of the crash point, and every one of them can be rebuilt.
class CrashStates {
public:
    struct InitialFile {
        std::string name;  // relative to the folder the states are rebuilt in
        uint64_t id;       // the identity it had when the job ran (and keeps in the folder)
        const Bytes* bytes;
    };
    // `initial`: the files before the job.
    CrashStates(std::vector<InitialFile> initial, std::vector<FileEvent> events)
        : initial_(std::move(initial)), events_(std::move(events)) {}

    // Crash points: before event 0, ..., after the last event.
    size_t Points() const { return events_.size() + 1; }
    // How many name states a crash just before event `point` can leave (at least one).
    size_t NameStates(size_t point) const;
    // Makes `root` hold the files a crash just before event `point` left, with the names of
    // its name state `nameState`. Every name the job used lies in `root` or in a folder in it,
    // and is rebuilt at its place relative to `root`; everything else in those folders goes.
    // The files that were there before the job keep their identity: each is found by it,
    // moved to its name in that state and rewritten in place.
    void Materialize(size_t point, size_t nameState, double keep, uint32_t seed,
                     const std::string& root) const;

private:
    // The name changes made before event `point`: those a sync of their folder made durable
    // (each folder's in the order made; different folders' touch different names), and the
    // others folder by folder, by the folder's recorded path.
    struct NameChanges {
        std::vector<const FileEvent*> synced;
        std::map<std::string, std::vector<const FileEvent*>> unsynced;
    };
    NameChanges NameChangesBefore(size_t point) const;

    std::vector<InitialFile> initial_;
    std::vector<FileEvent> events_;
};

}  // namespace varnok::test
