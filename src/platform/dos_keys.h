// dos_keys.h -- the keys as the DOS console delivers them, one table for every keyboard of
// the stand-in PC: the key script, the window and the page
#pragma once

#include <cstdint>
#include <string_view>

// A key with a name: Esc 27, Enter 13, Space 32, Tab 9, Backspace 8, and the extended keys,
// which deliver 0 and then their BIOS scan code (scancodes.h).
struct dos_key {
    const char* name;  // as the key script names it: "esc", "enter", "up", "f12", ...
    uint8_t code;      // the code delivered; 0 for an extended key
    int scan;          // the scan code that follows the 0, or -1
};

// The key named `name`, or nullptr.
const dos_key* dos_key_named(std::string_view name);
// The key that delivers `code`, followed by `next` for an extended key (-1: nothing
// follows); nullptr for none.
const dos_key* dos_key_delivering(int code, int next);
// The codes that `key` delivers, in order: 1 or 2 of them.
int dos_key_codes(const dos_key& key, uint8_t (&codes)[2]);
// Ctrl held with the character `c`: a letter of either case gives its control code 1..26;
// anything else gives nothing (0).
uint8_t dos_ctrl_code(int c);
// A typed character as the program reads it: printable ASCII as itself; 0 for any other.
uint8_t dos_typed_code(int c);
