/*
 * Composes access lists as raw attribute bytes and reads a file's list back in the same form, so
 * the two can be compared directly.
 */
#include "AccessControlList.h"

#include <sys/xattr.h>

namespace varnok::test {

Bytes AccessControlList(std::initializer_list<AclEntry> entries) {
    Bytes bytes;
    // Writes the lowest byte first on any machine: 1000 in 4 bytes becomes E8 03 00 00.
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

Bytes AccessControlListOf(const std::string& path) {
    // Size 0 only asks for the length; an error gives -1 and so an empty result.
    const ssize_t size = getxattr(path.c_str(), kAccessListAttribute, nullptr, 0);
    if (size <= 0) return {};
    Bytes value(static_cast<size_t>(size));
    const ssize_t got = getxattr(path.c_str(), kAccessListAttribute, value.data(), value.size());
    value.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return value;
}

Bytes OwnerAndUser1000MayWrite() {
    return AccessControlList(
        {{kAclOwner, 6}, {kAclUser, 6, 1000}, {kAclGroup, 0}, {kAclMask, 6}, {kAclOthers, 0}});
}

}  // namespace varnok::test
