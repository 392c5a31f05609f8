// fuzz.h -- what every fuzz target shares: the libFuzzer entry, checks that stop the run,
// a reader over the input, a private scratch folder, and captured console output
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken property ends the run as a crash would, so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond, ...)                                                          \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                         \
            std::fprintf(stderr, "\n");                                                \
            std::abort();                                                              \
        }                                                                              \
    } while (0)

// The checks' own loops over whole screens are not the code under test: libFuzzer need
// not trace their comparisons, nor the sanitizers check each fixed index into a global
// array (which keeps the loop from being vectorised), at most of the time of a run.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#define FUZZ_UNTRACED
#endif

// Takes numbers off the front of the input; past its end every number is 0.
struct fuzz_reader {
    const uint8_t* p;
    size_t left;

    uint8_t u8()
    {
        if (left == 0)
            return 0;
        left--;
        return *p++;
    }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32() { return uint32_t(u16()) | uint32_t(u16()) << 16; }
    float f32()
    {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string rest() { std::string s(reinterpret_cast<const char*>(p), left); p += left; left = 0; return s; }
};

// Whether this input also gets the check that costs a whole second run of the code under
// test, the same answer twice: every input of a corpus replay, and one input in `one_in`
// while fuzzing, chosen by its bytes so that a failure comes back with the input. State
// carried from one run to the next shows on many inputs; a second run of each would halve
// the inputs tried.
bool fuzz_thorough(const uint8_t* data, size_t size, unsigned one_in);
extern bool fuzz_replaying;  // set by the replay's main

// Moves the process into a scratch folder of its own, once, so that the files a target
// writes (teste.y3d, fundo.bmp, shots) land nowhere else.
void fuzz_enter_scratch_dir();

// Writes `size` bytes to `name` in the current folder.
void fuzz_write_file(const char* name, const uint8_t* data, size_t size);

// Everything written to the C stream `stdout` between begin and end (the program's
// console, as printf sees it), and everything written to the descriptors 1 and 2. One
// capture at a time: they share two memory files.
struct fuzz_capture {
    std::string out;  // the stdout stream and descriptor 1
    std::string err;  // descriptor 2 (and the stderr stream)
    void begin();
    void end();

private:
    FILE* saved_stdout = nullptr;
    FILE* mem = nullptr;
    char* buf = nullptr;
    size_t len = 0;
    int saved_fd1 = -1, saved_fd2 = -1, fd1 = -1, fd2 = -1;
};
