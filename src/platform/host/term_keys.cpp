// term_keys.cpp -- the escape sequences that terminals send, decoded into the PC's key codes
#include "platform/host/term_keys.h"

#include <algorithm>

#include "platform/scancodes.h"

namespace {

// The scan code of a CSI sequence's final byte with its first parameter, or -1.
int csi_scan(char final, int param)
{
    switch (final) {
    case 'A': return scan_up;
    case 'B': return scan_down;
    case 'C': return scan_right;
    case 'D': return scan_left;
    case 'H': return scan_home;
    case 'F': return scan_end;
    case 'P': return scan_function(1);
    case 'Q': return scan_function(2);
    case 'R': return scan_function(3);
    case 'S': return scan_function(4);
    case 'Z': return scan_shift_tab;
    case '~':
        switch (param) {
        case 1: case 7: return scan_home;
        case 2: return scan_ins;
        case 3: return scan_del;
        case 4: case 8: return scan_end;
        case 5: return scan_pgup;
        case 6: return scan_pgdn;
        case 11: case 12: case 13: case 14: case 15: return scan_function(1 + param - 11);
        case 17: case 18: case 19: case 20: case 21: return scan_function(6 + param - 17);
        case 23: return scan_f11;
        case 24: return scan_f12;
        default: return -1;
        }
    default: return -1;
    }
}

// After ESC O: the cursor keys in application mode and F1..F4, the same letters as after
// ESC [ without a parameter.
int ss3_scan(char c)
{
    return c == 'Z' || c == '~' ? -1 : csi_scan(c, 0);
}

void push_scan(std::vector<uint8_t>& keys, int scan)
{
    if (scan < 0)
        return;
    keys.push_back(0);
    keys.push_back(uint8_t(scan));
}

void push_plain(std::vector<uint8_t>& keys, unsigned char c)
{
    if (c == 0 || c >= 0x80)
        return;  // a NUL would read as an extended key; other bytes are not ASCII keys
    keys.push_back(c == '\n' || c == '\r' ? 13 : c == 0x7F ? 8 : c);
}

constexpr size_t longest_sequence = 16;

}  // namespace

void term_decode_keys(std::string& pending, bool flush, std::vector<uint8_t>& keys)
{
    size_t i = 0, n = pending.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(pending[i]);
        if (c != 0x1B) {
            push_plain(keys, c);
            i++;
            continue;
        }
        if (i + 1 < n && pending[i + 1] == '[') {
            size_t j = i + 2;
            if (j < n && pending[j] == '[') {
                // The Linux console's F1..F5: ESC [ [ A .. E.
                if (j + 1 < n) {
                    char f = pending[j + 1];
                    if (f >= 'A' && f <= 'E')
                        push_scan(keys, scan_function(1 + (f - 'A')));
                    i = j + 2;
                    continue;
                }
            } else {
                while (j < n && static_cast<unsigned char>(pending[j]) >= 0x20 &&
                       static_cast<unsigned char>(pending[j]) <= 0x3F)
                    j++;
                if (j < n) {
                    int param = 0;
                    for (size_t k = i + 2; k < j && pending[k] >= '0' && pending[k] <= '9'; k++)
                        param = std::min(param * 10 + (pending[k] - '0'), 1000);
                    push_scan(keys, csi_scan(pending[j], param));
                    i = j + 1;
                    continue;
                }
                if (j - i > longest_sequence) {  // no key is that long: drop it
                    i = j;
                    continue;
                }
            }
        } else if (i + 1 < n && pending[i + 1] == 'O') {
            if (i + 2 < n) {
                if (pending[i + 2] == 'M')
                    keys.push_back(13);  // Enter on the keypad
                else
                    push_scan(keys, ss3_scan(pending[i + 2]));
                i += 3;
                continue;
            }
        } else if (i + 1 < n) {
            // Esc and then an ordinary key (Alt held, or two keys in quick succession).
            keys.push_back(27);
            i++;
            continue;
        }
        // Cut short: wait for the rest, or, when no more is coming, it was the Esc key and
        // whatever followed it was typed.
        if (!flush)
            break;
        keys.push_back(27);
        i++;
    }
    pending.erase(0, i);
}
