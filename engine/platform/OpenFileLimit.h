// Room for the descriptors a job holds at once. A set of pieces keeps every piece open until
// its pass ends, which can take more descriptors than the usual soft limit of 1,024 allows.
#pragma once

#include <cstdint>

namespace varnok::platform {

// Makes sure `count` more descriptors can be opened than the process holds now, raising the
// soft open-file limit up to the hard one when needed. Returns false when even the hard limit
// leaves too little room; `most` then holds how many the hard limit leaves room for.
bool MakeRoomForDescriptors(uint64_t count, uint64_t& most);

}  // namespace varnok::platform
