/*
 * Names the vector targets and asks the processor which of them it can run; builds for other
 * architectures accept only the portable one.
 */
#include "format/VectorTargets.h"

namespace varnok {

const char* VectorTargetName(VectorTarget target) {
    switch (target) {
        case VectorTarget::Avx512: return "avx512";
        case VectorTarget::Avx2: return "avx2";
        case VectorTarget::Sse2: return "sse2";
        case VectorTarget::Portable: return "portable";
    }
    return "unknown";
}

bool ProcessorRuns(VectorTarget target) {
#if VARNOK_HAS_X86_TARGETS
    // Fills in the processor data the checks below read, in case a static initialiser asks before
    // the runtime has done so.
    __builtin_cpu_init();
    switch (target) {
        case VectorTarget::Avx512: return __builtin_cpu_supports("avx512f");
        case VectorTarget::Avx2: return __builtin_cpu_supports("avx2");
        case VectorTarget::Sse2: return true;  // part of every x86-64 processor
        case VectorTarget::Portable: return true;
    }
    return false;
#else
    return target == VectorTarget::Portable;
#endif
}

}  // namespace varnok
