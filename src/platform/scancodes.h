// scancodes.h -- the BIOS scan codes of the PC's extended keys, which the DOS console
// delivers after a 0; the key script, the window and the terminal all read them here
#pragma once

#include <cstdint>

constexpr uint8_t scan_shift_tab = 15;
constexpr uint8_t scan_f1 = 59;  // F1..F10 are 59..68, in order
constexpr uint8_t scan_home = 71;
constexpr uint8_t scan_up = 72;
constexpr uint8_t scan_pgup = 73;
constexpr uint8_t scan_left = 75;
constexpr uint8_t scan_right = 77;
constexpr uint8_t scan_end = 79;
constexpr uint8_t scan_down = 80;
constexpr uint8_t scan_pgdn = 81;
constexpr uint8_t scan_ins = 82;
constexpr uint8_t scan_del = 83;
constexpr uint8_t scan_f11 = 133;  // the enhanced keyboard's two, numbered after the rest
constexpr uint8_t scan_f12 = 134;

// The scan code of function key Fn, n = 1..12.
constexpr uint8_t scan_function(int n)
{
    return n <= 10 ? uint8_t(scan_f1 + n - 1) : n == 11 ? scan_f11 : scan_f12;
}
