// bios.cpp -- int86, int86x and segread over the stand-in PC's video BIOS
#include "platform/bios.h"

#include <cstring>

#include "platform/font.h"
#include "platform/pc.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

std::vector<bios_call> bios_log;
bios_cursor bios_text_cursor;
void (*bios_on_text_blank)(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) = nullptr;
void (*bios_on_cursor)(uint8_t, uint8_t) = nullptr;

namespace {

// Mode 13h's characters: 40 × 25 cells of 8 × 8 pixels on the 320 × 200 screen.
constexpr int graphics_columns = 40;
constexpr int glyph_size = 8;
constexpr int graphics_width = 320;
constexpr int graphics_line_bytes = graphics_width * glyph_size;  // one row of cells

void blank_text_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr)
{
    // The text segment is conventional memory, one flat span: every reset of the PC blanks
    // the whole screen, and a call for each of its 4,000 bytes made that slow.
    uint8_t* text = MK_FP(pc_text_segment, 0);
    for (int row = top; row <= bottom && row < text_rows; row++)
        for (int col = left; col <= right && col < text_columns; col++) {
            uint8_t* cell = text + text_cell_offset(row, col);
            cell[0] = ' ';
            cell[1] = attr;
        }
    if (bios_on_text_blank)
        bios_on_text_blank(top, left, bottom, right, attr);
}

void set_cursor(uint8_t row, uint8_t column)
{
    bios_text_cursor = {row, column};
    if (bios_on_cursor)
        bios_on_cursor(row, column);
}

// Moves the cursor down a row, scrolling the screen up a line at the bottom. In text mode
// the new line takes the attribute of the cell that the cursor was in; in mode 13h the
// pixels move up by a row of cells and the new row is colour 0.
void line_feed()
{
    if (bios_text_cursor.row < text_rows - 1) {
        bios_text_cursor.row++;
        return;
    }
    if (vga.mode.graphics) {
        constexpr uint16_t kept = (text_rows - 1) * graphics_line_bytes;
        for (uint16_t i = 0; i < kept; i++)
            pokeb(pc_vga_segment, i, peekb(pc_vga_segment, uint16_t(i + graphics_line_bytes)));
        for (uint16_t i = kept; i < text_rows * graphics_line_bytes; i++)
            pokeb(pc_vga_segment, i, 0);
        return;
    }
    uint16_t at = text_cell_offset(bios_text_cursor.row, bios_text_cursor.column);
    uint8_t attr = peekb(pc_text_segment, uint16_t(at + 1));
    constexpr uint16_t line = text_cell_offset(1, 0);
    for (uint16_t i = 0; i < text_cell_offset(text_rows - 1, 0); i++)
        pokeb(pc_text_segment, i, peekb(pc_text_segment, uint16_t(i + line)));
    for (int col = 0; col < text_columns; col++) {
        uint16_t cell = text_cell_offset(text_rows - 1, col);
        pokeb(pc_text_segment, cell, ' ');
        pokeb(pc_text_segment, uint16_t(cell + 1), attr);
    }
}

// The whole 8 × 8 cell at the cursor in mode 13h: the glyph's dots in `colour`, the rest
// in colour 0. A cursor that function 02h put past the screen's cells draws where the
// address arithmetic lands within the 64 KiB window, as the PC's does.
void draw_glyph(uint8_t c, uint8_t colour)
{
    const uint8_t* glyph = font_8x8()[c];
    uint16_t cell = uint16_t(bios_text_cursor.row * graphics_line_bytes +
                             bios_text_cursor.column * glyph_size);
    for (int y = 0; y < glyph_size; y++)
        for (int x = 0; x < glyph_size; x++)
            pokeb(pc_vga_segment, uint16_t(cell + y * graphics_width + x),
                  glyph[y] & (0x80 >> x) ? colour : 0);
}

void set_mode(const vga_mode_info& mode, bool clear)
{
    vga_set_mode(mode, clear);
    if (!mode.graphics && clear) {
        bios_text_cursor = {0, 0};
        blank_text_window(0, 0, text_rows - 1, text_columns - 1, 0x07);
    }
    set_cursor(0, 0);
}

void video_service(REGS& r, const SREGS& seg)
{
    switch (r.h.ah) {
    case 0x00: {  // set video mode; bit 7 of AL keeps the screen's contents
        if (const vga_mode_info* mode = vga_find_mode(r.h.al & 0x7F, false))
            set_mode(*mode, !(r.h.al & 0x80));
        break;
    }
    case 0x02:  // set cursor position (only page 0 is shown)
        if (r.h.bh == 0)
            set_cursor(r.h.dh, r.h.dl);
        break;
    case 0x0E:  // teletype output, in colour BL in a graphics mode
        bios_teletype(r.h.al, r.h.bl);
        break;
    case 0x06:  // scroll window up; AL = 0 blanks the whole window
        if (r.h.al == 0)
            blank_text_window(r.h.ch, r.h.cl, r.h.dh, r.h.dl, r.h.bh);
        break;
    case 0x10:  // palette services
        if (r.h.al == 0x12) {  // set a block of DAC registers from ES:DX
            for (int i = 0; i < r.x.cx; i++) {
                uint8_t rgb[3];
                for (int c = 0; c < 3; c++)
                    rgb[c] = peekb(seg.es, uint16_t(r.x.dx + i * 3 + c));
                vga_load_dac(r.x.bx + i, 1, rgb);
            }
        }
        break;
    case 0x6F:  // the Video7 extension
        if (r.h.al == 0x05) {  // set an extended mode; another number leaves the mode
            if (const vga_mode_info* mode = vga_find_mode(r.h.bl, true))
                set_mode(*mode, true);
        }
        break;
    default:
        break;
    }
}

int raise(int intno, REGS* in, REGS* out, SREGS* seg)
{
    SREGS segments{};
    if (seg)
        segments = *seg;
    else
        segread(&segments);
    bios_log.push_back({intno, *in, segments, seg != nullptr});
    REGS r = *in;
    r.x.cflag = 0;
    if (intno == 0x10)
        video_service(r, segments);
    *out = r;
    if (seg)
        *seg = segments;
    return r.x.ax;
}

}  // namespace

void bios_reset()
{
    bios_log.clear();
    set_mode(*vga_find_mode(0x03, false), true);
}

void bios_teletype(uint8_t c, uint8_t colour)
{
    if (vga.mode.extended)
        return;  // the characters of the Video7 modes are not drawn
    bios_cursor& at = bios_text_cursor;
    switch (c) {
    case 0x07:  // the bell sounds; nothing moves
        return;
    case 0x08:
        if (at.column > 0)
            at.column--;
        return;
    case 0x0A:
        line_feed();
        return;
    case 0x0D:
        at.column = 0;
        return;
    default: {
        int columns = text_columns;
        if (vga.mode.graphics) {
            draw_glyph(c, colour);
            columns = graphics_columns;
        } else {
            // The character takes the cell's attribute as it stands.
            pokeb(pc_text_segment, text_cell_offset(at.row, at.column), c);
        }
        if (++at.column == columns) {
            at.column = 0;
            line_feed();
        }
        return;
    }
    }
}

int int86(int intno, REGS* in, REGS* out)
{
    return raise(intno, in, out, nullptr);
}

int int86x(int intno, REGS* in, REGS* out, SREGS* seg)
{
    return raise(intno, in, out, seg);
}

void segread(SREGS* seg)
{
    // The code sits below the data; the small model shares DS, ES and SS.
    seg->cs = 0x0800;
    seg->ds = seg->es = seg->ss = DGROUP;
}
