// lanes.h -- small helpers of the forms that keep runs or rows side by side in vector lanes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Lane by lane: a where the mask is set (all ones), b where it is clear. A macro, so that
// inside a function with the AVX2 target it compiles to that target's instructions.
#define Y3D_PICK(mask, a, b) (((mask) & (a)) | (~(mask) & (b)))

// Whether a lane of a comparison's mask is set, by its first `bytes` bytes (all of them
// unless told). Always inlined, so that it takes the target of the function it is in.
template <std::size_t bytes = 0, typename V>
[[gnu::always_inline]] inline bool any_lane(const V& mask)
{
    uint64_t w[(bytes ? bytes : sizeof(V)) / 8];
    std::memcpy(w, &mask, sizeof w);
    uint64_t any = 0;
    for (uint64_t x : w)
        any |= x;
    return any != 0;
}
