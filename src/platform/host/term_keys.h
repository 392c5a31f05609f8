// term_keys.h -- the keys a terminal sends, as the codes the DOS console delivers
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns what the terminal sent into the codes that the DOS console delivers: extended keys
// as 0 and the BIOS scan code, Enter 13, Backspace 8. An escape sequence cut short stays in
// `pending` for the bytes that follow, unless `flush`: then an Esc on its own is the Esc key.
// Sequences that stand for no key of the PC's keyboard are dropped.
void term_decode_keys(std::string& pending, bool flush, std::vector<uint8_t>& keys);
