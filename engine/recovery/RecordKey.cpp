#include "recovery/RecordKey.h"

#include <string_view>
#include <vector>

#include "platform/SecretMemory.h"

namespace varnok {

namespace {

// Changing the label changes every key: records made before would no longer verify.
constexpr std::string_view kLabel = "varnok recovery record tag key";

}  // namespace

RecordKey::RecordKey(const std::u16string& password) {
    // The label keys the MAC and the password is its message, so every password, one that
    // ends in NUL units included, gives a key of its own.
    HmacSha256 mac(reinterpret_cast<const uint8_t*>(kLabel.data()), kLabel.size());
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * password.size());
    for (char16_t unit : password) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    mac.Update(bytes.data(), bytes.size());
    platform::WipeBytes(bytes.data(), bytes.size());
    key_ = mac.Final();
}

RecordKey::~RecordKey() { platform::WipeBytes(key_.data(), key_.size()); }

}  // namespace varnok
