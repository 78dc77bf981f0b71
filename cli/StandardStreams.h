// The three standard descriptors of varnok-cli.
#pragma once

namespace varnok::cli {

// Makes sure descriptors 0, 1 and 2 are taken. One that the caller left closed gets /dev/null
// opened the other way round (standard input for writing, standard output and error for
// reading), so reading or writing it still fails as on a closed descriptor, and no file a job
// opens can land on it: a result line or a message would otherwise go into a work file.
void GuardStandardDescriptors();

}  // namespace varnok::cli
