// The reflected CRC-32 (polynomial 0xEDB88320) that every scrambled format stores.
//
// Update complements the running value at the end of every call but not at the start of the
// next, so a chain of updates differs from the CRC-32 of the concatenated bytes: each update
// computes crc32(~value, bytes) in the usual notation. The number and order of updates are part
// of each format.
//
// The table is the rule's own definition and what Update requires; the bytes themselves are
// folded by a library CRC-32 (ISA-L where the build found it, zlib otherwise), which gives the
// same values many bytes per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varnok {

class CCrc32 {
public:
    virtual ~CCrc32() = default;

    // Releases the current table, if any, and builds a new one.
    void BuildTable();
    // Releases the table; Update fails until the next BuildTable.
    void Release() { table.reset(); }
    bool HasTable() const { return table != nullptr; }

    // Folds the bytes into value and complements it. Returns 1, or 0 without touching value
    // when no table has been built.
    int Update(uint32_t& value, const uint8_t* bytes, size_t count) const;

private:
    std::unique_ptr<uint32_t[]> table;
};

}  // namespace varnok
