// The hidden files a job keeps beside the files it works on:
//
//   .NAME.varnok-recovery          the recovery record of an in-place job on the file NAME (or
//                                  NAME.vnv, its scrambled name): see RecoveryRecord.h
//   .NAME.varnok-recovery-XXXXXX   a record under a name of its own (six random letters and
//                                  digits), where something this program does not trust
//                                  stands under the usual name (a file another user planted in
//                                  a shared folder, say), so that it can never block a job
//   RECORD.new                     a record while it is being written
//   .NAME.varnok-XXXXXX            a new output NAME while it is being written, renamed to
//                                  NAME once complete
//
// A name that would be longer than a file name may be (255 bytes) drops NAME:
// .varnok-recovery-HHHHHHHHHHHHHHHH (sixteen hexadecimal digits of a checksum of NAME), its own
// records .varnok-recovery-HHHHHHHHHHHHHHHH-XXXXXX, and .varnok-XXXXXX.
#pragma once

#include <string>
#include <string_view>

namespace varnok {

// What a record's name carries after its file's name (in the short form, after the dot), and
// what a record carries after its own name while it is written.
inline constexpr char16_t kRecordSuffix[] = u".varnok-recovery";
inline constexpr char16_t kTempSuffix[] = u".new";

// Whether `name` carries the record suffix (its dot aside) anywhere: the names among which a
// record of any name, the usual, short or one of its own, is looked for.
bool CarriesRecordSuffix(std::u16string_view name);

// The name of the recovery record for in-place jobs on a file whose plain (unscrambled) name
// is `plainName`: a scramble of NAME and a restore of NAME.vnv into NAME share it, so it is
// found under either name. RecordPath gives it with the plain path's folder.
std::u16string RecordName(const std::u16string& plainName);
std::u16string RecordPath(const std::u16string& plainPath);
// The name a record has while it is written: the record's name and ".new".
std::u16string TempNameOf(const std::u16string& recordName);
std::u16string RecordTempPath(const std::u16string& plainPath);

// What the names of a file's records of their own begin with, before their six random
// characters.
std::u16string OwnRecordPrefix(const std::u16string& plainName);
// Whether `name` is such a record (`temp`: such a record while it is written).
bool IsOwnRecordName(const std::u16string& name, const std::u16string& prefix, bool temp);

// The start of the temporary name of a new output named `outputName`, which CreateUnique
// completes with six random characters.
std::u16string TempOutputPrefix(const std::u16string& outputName);

}  // namespace varnok
