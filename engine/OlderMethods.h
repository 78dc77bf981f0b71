// Restore and check of the layouts older releases wrote: the strided layouts of methods 0, 1
// and the earliest format (-1), and the two-block layout of method 2. They are never written.
#pragma once

#include "JobRecords.h"

namespace varnok {

int RestoreMethods01(CEncDec& engine, EncDecWork& work, int checkOnly);
int RestoreMethod2(CEncDec& engine, EncDecWork& work, int checkOnly);
int RestoreEarliest(CEncDec& engine, EncDecWork& work, int checkOnly);

}  // namespace varnok
