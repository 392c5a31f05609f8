// dac_colour.h -- the DAC's 6-bit colour values against the 8-bit ones of pictures and
// screens: the one rule for the window, the terminal, the page, the PNGs, the GIF and the
// tools
#pragma once

#include <cstdint>

// A 6-bit DAC value as an 8-bit one: the whole number nearest to v × 255 / 63 (never a
// tie: 2 × 255 × v is even, 63 × an odd number is odd).
constexpr uint8_t dac_to_8bit(uint8_t v)
{
    return uint8_t((v * 255 * 2 + 63) / 126);
}

// An 8-bit value as the DAC's nearest 6-bit one: the whole number nearest to c × 63 / 255
// (never a tie either). It gives back v from dac_to_8bit(v): that lies within 1/2 of
// v × 255 / 63, so it comes back within 63/510 of v.
constexpr uint8_t dac_from_8bit(uint8_t c)
{
    return uint8_t((c * 63 * 2 + 255) / 510);
}
