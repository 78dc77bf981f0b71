// SHA-256 (FIPS 180-4) and its keyed form HMAC-SHA-256 (RFC 2104), for what must hold against a
// person, not only against damage: the recovery record's tag (RecoveryRecord.h), which only the
// holder of the job's password can make. Both take their bytes in as many calls as wanted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    // Wipes the state: it may hold bytes of a secret.
    ~Sha256();
    Sha256(const Sha256&) = default;
    Sha256& operator=(const Sha256&) = default;

    void Update(const uint8_t* bytes, size_t count);
    // The digest of everything taken in; the object is then spent.
    Sha256Digest Final();

private:
    void Compress(const uint8_t* block);

    uint32_t state_[8];
    uint8_t block_[64];
    size_t fill_ = 0;
    uint64_t total_ = 0;  // bytes taken in
};

class HmacSha256 {
public:
    HmacSha256(const uint8_t* key, size_t keyLength);
    void Update(const uint8_t* bytes, size_t count) { inner_.Update(bytes, count); }
    Sha256Digest Final();

private:
    Sha256 inner_;
    Sha256 outer_;
};

// Whether two digests are equal, in a time that does not tell where they first differ.
bool SameDigest(const Sha256Digest& a, const Sha256Digest& b);

}  // namespace varnok
