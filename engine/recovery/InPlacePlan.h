// What an in-place job of each kind and method rewrites, renames and appends or cuts off, and
// the test that a recovery record (RecoveryRecord.h) describes exactly such a job. A record
// that does not is never acted on: it could make a recovery write where no job writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/RecoveryRecord.h"

namespace varnok {

// The regions an in-place job of `method` rewrites in content of `contentSize` bytes, in the
// order it rewrites them. False when the content is too small for the method's regions (such a
// file is never worked on in place).
bool PlanRegions(Method method, uint64_t contentSize, std::vector<RegionRun>& runs);

// The name a file has after an in-place job of `kind` and `method` on the name `before`: a
// scramble appends ".vnv"; a restore of the current method takes it off, when it is there; a
// restore of an older method keeps the name.
std::u16string NameAfterJob(int32_t kind, Method method, const std::u16string& before);

// The size of the content the job's regions lie in: the smaller of the sizes before and after.
inline uint64_t ContentSize(const RecoveryRecord& record) {
    return record.sizeAfter < record.sizeBefore ? record.sizeAfter : record.sizeBefore;
}

// The free space an in-place job of `method` on content of `contentSize` bytes needs on a file
// system that copies on write: every block it rewrites takes new space, and so does every block
// a rollback rewrites again, before the old ones are freed; and its record.
uint64_t SpaceForCopyOnWrite(Method method, uint64_t contentSize);

// Whether every field of a decoded record is what an in-place job writes: its regions are the
// job's regions in the content, its names are the job's names, and its end bytes have the
// shape of the trailer or stamp the job appends or cuts off.
bool DescribesAJob(const RecoveryRecord& record);

// Whether the end bytes carry the checksum of the content the job stands for (the blocks
// before a scramble, after a restore): `plainChecksum` is that checksum, folded as the job
// folds it.
bool EndBytesMatch(const RecoveryRecord& record, uint32_t plainChecksum);

}  // namespace varnok
