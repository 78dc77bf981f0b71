#include "OlderMethods.h"

namespace varnok {

// The older layouts are not readable yet: every restore or check of them fails.
int RestoreMethods01(CEncDec&, EncDecWork&, int) { return 0; }
int RestoreMethod2(CEncDec&, EncDecWork&, int) { return 0; }
int RestoreEarliest(CEncDec&, EncDecWork&, int) { return 0; }

}  // namespace varnok
