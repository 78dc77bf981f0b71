// Which recovery records (RecoveryRecord.h) a job may act on. A record can make a recovery
// rewrite a file's blocks, write or cut its end and rename it, so only a record this user could
// have written counts: a regular file, never reached through a symbolic link, with one name,
// owned by the user running the job (or, for root, by the owner of the work file), writable by
// nobody who may not write the work file itself (on file systems without permissions of their
// own, FAT, exFAT and NTFS drivers, every file shows the same bits), whose header reads back
// whole and describes a job this program runs
// (InPlacePlan.h). Anything else (a file another user planted in a shared folder, a FIFO, a
// folder, a damaged record) is left alone: it never changes a file and never blocks a job.
//
// On a file system without owners of its own (exFAT, NTFS or FAT mounted with one owner for
// every file, in a folder others may write) the owner rule cannot tell who wrote a record. So a
// record is also bound to its job's password (RecordKey.h): one a job acts on must carry the tag
// its password makes (BindingOf). A tag made with another password cannot be told from a record
// of the user's own job under a wrong password, so it is refused as a wrong password is: nothing
// is changed, and the job does not run over a file whose interrupted job it may describe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/RecoveryRecord.h"
#include "work/JobRecords.h"

namespace varnok {

// A side file's owner this user may trust, beside a work file owned by `fileOwner`.
bool TrustedOwner(uint32_t owner, uint32_t fileOwner);

// Who may change the work file a record is about: its owner and its permission bits.
struct WorkFileAccess {
    uint32_t owner = 0;
    uint32_t mode = 0;
};

// Whether the folder is one where others may create names: owned by another user, or writable
// by its group or by everyone (a shared folder, /tmp).
bool OthersMayWriteIn(const platform::Folder& folder);

// A record found trustworthy, open for reading.
struct TrustedRecord {
    std::u16string name;  // in the job's folder
    FileHandle file;
    RecoveryRecord record;
    size_t headerLength = 0;
    std::vector<uint8_t> header;  // the header's bytes as they were decoded
};

enum class RecordCheck { Absent, Trusted, Ignored, Failed };

// Opens and checks the record under `name` in the job's folder (work.folder): Absent when
// nothing stands there; Trusted with the record in `found`; Ignored with a note for the front
// end (work.notes) when something stands there that is not to be trusted; Failed (LastError
// set) when a record this user may trust could not be read, so that no job runs over a file
// whose interrupted job it may describe.
RecordCheck CheckRecord(EncDecWork& work, const std::u16string& name,
                        const WorkFileAccess& workFile, TrustedRecord& found);

// Whether a trusted record is bound to the job's password (the option's): Holds for a
// version-2 record whose tag the password's key makes and whose unit checksums, as its file
// holds them, have the SHA-256 its header names, and for a version-1 record of an earlier
// release, which has no tag and is trusted on the rule above alone; OtherPassword for any other
// (made with another password, or by someone who does not hold it, or damaged); Unreadable
// (LastError set) when its unit checksums could not be read.
enum class Binding { Holds, OtherPassword, Unreadable };
Binding BindingOf(EncDecWork& work, const TrustedRecord& trusted);

// Whether a side file under `name` (a record being written, a record of a job that may be
// cut off) is this user's own: a regular file, not a link, that TrustedOwner allows. Only such a
// file is ever removed or replaced by a job.
bool IsOwnSideFile(EncDecWork& work, const std::u16string& name, uint32_t fileOwner);

}  // namespace varnok
