// The hidden files a job keeps beside the files it works on:
//
//   .NAME.varnok-recovery        the recovery record of an in-place job on the file NAME (or
//                                NAME.vnv, its scrambled name): see RecoveryRecord.h
//   .NAME.varnok-recovery.new    that record while it is being written
//   .NAME.varnok-XXXXXX          a new output NAME while it is being written (six random
//                                letters and digits), renamed to NAME once complete
//
// A name that would be longer than a file name may be (255 bytes) drops NAME:
// .varnok-recovery-HHHHHHHHHHHHHHHH (sixteen hexadecimal digits of a checksum of NAME) and
// .varnok-XXXXXX.
#pragma once

#include <string>

namespace varnok {

// The folder part of a path, with its trailing '/' (empty for a bare name).
std::u16string FolderOf(const std::u16string& path);
// The file-name part of a path.
std::u16string FileNameOf(const std::u16string& path);

// The name of a file once restored in place: without a trailing ".vnv" in any case.
std::u16string RestoredName(const std::u16string& path);

// The path of the recovery record for in-place jobs on a file whose plain (unscrambled) path
// is `plainPath`: a scramble of NAME and a restore of NAME.vnv into NAME share it, so it is
// found under either name. The record being written takes RecordTempPath.
std::u16string RecordPath(const std::u16string& plainPath);
std::u16string RecordTempPath(const std::u16string& plainPath);

// The folder of a new output and the start of its temporary name, which CreateUnique
// completes with six random characters.
std::u16string TempOutputPrefix(const std::u16string& outputPath);

}  // namespace varnok
