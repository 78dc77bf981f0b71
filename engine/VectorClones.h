// Marks a loop function to be compiled for several x86-64 vector widths; the loader picks the
// widest one the processor has. Elsewhere the function is compiled once, for the default target.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VARNOK_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VARNOK_VECTOR_CLONES
#endif
