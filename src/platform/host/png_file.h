// png_file.h -- a screen written as an indexed PNG file (screen_png), whole or not at all
#pragma once

#include <string>

#include "platform/host/screen_image.h"

// An 8-bit indexed PNG with the DAC as PLTE and the pixel aspect in pHYs. False on error,
// with the reason in `error`.
bool png_write(const std::string& path, const screen_image& image, std::string& error);
// A screenshot: the screen as a PNG named y3d-0001.png, y3d-0002.png, ... in `dir`, under the
// first number whose file does not exist yet, so that no earlier one is overwritten. The
// file's path comes back in `path`.
bool png_write_numbered(const std::string& dir, const screen_image& image, std::string& path,
                        std::string& error);
