// Recovery records as earlier releases wrote them (version 1, RecoveryRecord.h), which the
// product itself only reads: made from a record a job of this release wrote, by the layout
// rules on their own.
#pragma once

#include "TestFiles.h"

namespace varnok::test {

// The same record (header and unit checksums) in version 1: the SHA-256 and the tag taken out,
// the version, the header length and the header's checksum made to match.
Bytes EarlierReleaseRecord(const Bytes& record);

// The record's format version (bytes 8 to 11).
uint32_t RecordVersionOf(const Bytes& record);

}  // namespace varnok::test
