// A file-size limit (`ulimit -f`, or the 4 GiB of a FAT file system's files) must fail a write,
// not kill the process half way through a job: the job then sees EFBIG like any failed write,
// rolls back, and says so. By default the system ends a process that writes past its limit with
// SIGXFSZ; every front end calls this at its start.
#pragma once

namespace varnok::platform {

void LetFileSizeLimitFailWrites();

}  // namespace varnok::platform
