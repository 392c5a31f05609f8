// dos_keys.cpp -- the named keys and the codes they deliver
#include "platform/dos_keys.h"

#include "platform/scancodes.h"

namespace {

// clang-format off
constexpr dos_key keys[] = {
    {"esc", 27, -1},   {"enter", 13, -1}, {"space", 32, -1}, {"tab", 9, -1},
    {"backspace", 8, -1},
    {"up", 0, scan_up},     {"down", 0, scan_down}, {"left", 0, scan_left},
    {"right", 0, scan_right}, {"home", 0, scan_home}, {"end", 0, scan_end},
    {"pgup", 0, scan_pgup}, {"pgdn", 0, scan_pgdn}, {"ins", 0, scan_ins},
    {"del", 0, scan_del},
    {"f1", 0, scan_function(1)},   {"f2", 0, scan_function(2)},   {"f3", 0, scan_function(3)},
    {"f4", 0, scan_function(4)},   {"f5", 0, scan_function(5)},   {"f6", 0, scan_function(6)},
    {"f7", 0, scan_function(7)},   {"f8", 0, scan_function(8)},   {"f9", 0, scan_function(9)},
    {"f10", 0, scan_function(10)}, {"f11", 0, scan_function(11)}, {"f12", 0, scan_function(12)},
};
// clang-format on

}  // namespace

const dos_key* dos_key_named(std::string_view name)
{
    for (const auto& key : keys)
        if (name == key.name)
            return &key;
    return nullptr;
}

const dos_key* dos_key_delivering(int code, int next)
{
    // A plain key matches on its code alone, whatever `next` is; an extended key shares code 0
    // with the others, so its scan code has to match too.
    for (const auto& key : keys)
        if (key.code == code && (key.scan < 0 || key.scan == next))
            return &key;
    return nullptr;
}

int dos_key_codes(const dos_key& key, uint8_t (&codes)[2])
{
    // For a plain key codes[1] is left unwritten, so callers must go by the count returned.
    codes[0] = key.code;
    if (key.scan < 0)
        return 1;
    codes[1] = uint8_t(key.scan);
    return 2;
}

uint8_t dos_ctrl_code(int c)
{
    // Setting bit 5 folds capitals onto small letters: 'C' is 67, becomes 99 and gives 3. '['
    // becomes 123, just past 'z', and gives 0.
    int lower = c | 32;
    return lower >= 'a' && lower <= 'z' ? uint8_t(lower - 'a' + 1) : 0;
}

uint8_t dos_typed_code(int c)
{
    // The upper bound leaves out 127, which is a control code.
    return c >= 32 && c < 127 ? uint8_t(c) : 0;
}
