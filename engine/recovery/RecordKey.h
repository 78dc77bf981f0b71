// The key that binds a recovery record (RecoveryRecord.h) to its job: taken from the job's
// password, so that only someone who holds the password can make a record a job acts on. It is
// HMAC-SHA-256, keyed with a fixed label used for nothing else, of the password's UTF-16LE
// bytes, so the key tells nothing about the key stream the same password gives. The key
// and the password never go into the record; the key is wiped when it goes. With the empty
// password (the default key) anyone can make the key, and the tag proves nothing: the rule of
// who owns the record (RecordTrust.h) then stands alone.
#pragma once

#include <string>

#include "format/Sha256.h"

namespace varnok {

class RecordKey {
public:
    explicit RecordKey(const std::u16string& password);
    ~RecordKey();
    RecordKey(const RecordKey&) = delete;
    RecordKey& operator=(const RecordKey&) = delete;

    // HMAC-SHA-256 under this key, for one tag.
    HmacSha256 Mac() const { return HmacSha256(key_.data(), key_.size()); }

private:
    Sha256Digest key_;
};

}  // namespace varnok
