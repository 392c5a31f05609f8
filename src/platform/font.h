// font.h -- PSF console fonts in code page 850 order, and the 8 × 8 font of mode 13h
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a PSF console font (version 1 or 2, already unpacked) of 8 × `height` glyphs into
// `glyphs`: 256 glyphs of `height` bytes, one byte a row, the leftmost dot in bit 7. A font
// with a Unicode table is put in code page 850 order through it (a code that the font
// lacks is blank); one without is taken to be in code page 850 order. False with the
// reason in `error` for anything else. The window's text mode and the BIOS both read
// their fonts here.
bool font_read_psf(const uint8_t* data, size_t size, int height, uint8_t* glyphs,
                   std::string& error);

// The glyphs that the video BIOS draws in mode 13h: 8 × 8, code page 850, built into the
// program (see Y3D_GRAPHICS_FONT in src/CMakeLists.txt), read once.
using font_8x8_glyphs = uint8_t[256][8];
const font_8x8_glyphs& font_8x8();
