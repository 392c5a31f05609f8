// screen_seen.h -- what the screen shows, for every view that draws pixels (the window, the
// page) and for their screenshots: the same picture from the same code
#pragma once

#include "platform/host/screen_image.h"

// The text screen as the VGA shows it: the cells at B800h drawn with the built-in font
// (text_render.h), the BIOS cursor, both blinks as they stand `blink_ms` milliseconds after
// the text screen was first shown.
void screen_text(screen_image& image, long long blink_ms);

// What a screenshot of `shown`, the picture that a view shows, saves: a graphics screen as
// it is; the text screen drawn afresh with its blinks in one fixed phase (the cursor and the
// blinking characters shown), so that a stage always gives the same file.
void screen_shot(const screen_image& shown, screen_image& shot);
