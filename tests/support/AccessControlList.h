// POSIX access control lists for tests, as the kernel keeps them in the extended attribute
// "system.posix_acl_access": a version (2), then entries of a tag, permissions (4 read, 2 write,
// 1 run) and an id, little-endian, in the kernel's order (owner, users, group, groups, mask,
// others). Written and read as raw attributes, with no library of lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "TestFiles.h"

namespace varnok::test {

inline constexpr char kAccessListAttribute[] = "system.posix_acl_access";

enum AclTag : uint16_t {
    kAclOwner = 0x01,
    kAclUser = 0x02,
    kAclGroup = 0x04,
    kAclGroups = 0x08,
    kAclMask = 0x10,
    kAclOthers = 0x20,
};
// The id of the entries that name nobody in particular (owner, group, mask, others).
inline constexpr uint32_t kAclNoId = 0xFFFFFFFF;

struct AclEntry {
    AclTag tag;
    uint16_t permissions;
    uint32_t id = kAclNoId;
};

// The attribute's bytes for `entries`.
Bytes AccessControlList(std::initializer_list<AclEntry> entries);

// The attribute of `path`, or nothing when it has none.
Bytes AccessControlListOf(const std::string& path);

// 0600 with user 1000 allowed to read and write: a list whose mask (rw) shows as the mode's
// group bits, 0660, while the file's group may do nothing.
Bytes OwnerAndUser1000MayWrite();

}  // namespace varnok::test
