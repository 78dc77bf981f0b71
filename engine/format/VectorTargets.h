// The instruction sets the byte loops of the block and key code are compiled for. Each loop is
// built once per target, in a function of its own carrying that target, and the widest one the
// processor runs is picked at first use. Tests run every variant the processor supports.
//
// The loop bodies are force-inlined into those functions and exchange only pointers, never
// vector values: a vector passed between functions compiled for different targets is passed
// differently by each side, which goes unnoticed only as long as the compiler happens to inline.
#pragma once

namespace varnok {

enum class VectorTarget { Avx512, Avx2, Sse2, Portable };

// A name for messages and test output.
const char* VectorTargetName(VectorTarget target);

// Whether this processor runs code built for the target. Portable code runs everywhere.
bool ProcessorRuns(VectorTarget target);

}  // namespace varnok

#define VARNOK_FORCE_INLINE inline __attribute__((always_inline))

#if defined(__x86_64__)
#define VARNOK_HAS_X86_TARGETS 1
#define VARNOK_TARGET_AVX512 __attribute__((target("avx512f")))
#define VARNOK_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VARNOK_HAS_X86_TARGETS 0
#endif
