// fgetc_eof.cpp -- fgetc for the bmp target: a stream whose end was met answers EOF at once
//
// loadbmp reads 65,078 bytes one fgetc at a time, and past the end of a file cut short the
// C library takes its slow path at every call (four calls deep to find the end again), most
// of a run. The libFuzzer build links this in with -Wl,--wrap=fgetc; the answer is the one
// the C library gives, as C says it must: once the end-of-file indicator is set, EOF, and
// otherwise what getc_unlocked reads. The corpus replays keep the C library's own fgetc,
// and the checks, which go by the input's bytes alone, hold either way.
#include <cstdio>

#include "fuzz.h"

// Untraced: its comparisons at every byte, not the code under test, cost as much as the
// rest. Unlocked: the stream is loadbmp's, which no other thread touches.
extern "C" FUZZ_UNTRACED int __wrap_fgetc(FILE* f)
{
#if defined(__feof_unlocked_body) && defined(__getc_unlocked_body)
    // the C library's own inline forms, without a call for each byte
    return __feof_unlocked_body(f) ? EOF : __getc_unlocked_body(f);
#else
    return feof_unlocked(f) ? EOF : getc_unlocked(f);
#endif
}
