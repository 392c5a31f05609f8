// screen_seen.cpp -- the text screen from the stand-in PC's memory, and screenshots
#include "platform/host/screen_seen.h"

#include "platform/bios.h"
#include "platform/host/text_render.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

// Draws the text screen from the machine's memory, cursor and DAC as they are at the call, with
// the blinks either timed for a view or fixed for a screenshot.
void draw_text(screen_image& image, bool cursor_shown, bool blink_shown)
{
    // A real-mode segment times 16 is its linear address: B800h becomes B8000h.
    text_view view{pc_linear(uint32_t(pc_text_segment) << 4), bios_text_cursor.row,
                   bios_text_cursor.column, cursor_shown, blink_shown};
    text_render(view, text_font_builtin(), vga.dac, image);
}

}  // namespace

void screen_text(screen_image& image, long long blink_ms)
{
    bool cursor_shown, blink_shown;
    text_blink_at(blink_ms, cursor_shown, blink_shown);
    draw_text(image, cursor_shown, blink_shown);
}

void screen_shot(const screen_image& shown, screen_image& shot)
{
    // Only the flag of `shown` is used here, not its pixels.
    if (shown.text)
        draw_text(shot, true, true);
    else
        shot = shown;
}
