// keyboard.h -- the key queue behind kbhit and getch, fed by a key script or by a host
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_keys.h"

// One step of a key script: a key code, or a pause of `pause` kbhit calls with no key.
struct key_step {
    int code;   // 0..255, or -1 for a pause
    int pause;
    bool operator==(const key_step&) const = default;
};

// Parses a key script; on a bad token returns false and names it in `error`.
bool keyscript_parse(std::string_view text, std::vector<key_step>& steps, std::string& error);
// The key script of `steps`, in lines of at most 80 characters: what keyscript_parse reads
// back as the same keys and pauses (a 0 and a scan code as the extended key's name).
std::string keyscript_format(const std::vector<key_step>& steps);

// Where keys come from: a script, or a host that pushes them as they arrive.
void keyboard_reset();
void keyboard_use_script(const std::vector<key_step>& steps);
void keyboard_push(uint8_t code);
// Every code of a named key, in order.
void keyboard_push_key(const dos_key& key);
// No more keys will come (the window was closed): from now on Esc is always waiting.
void keyboard_end_input();
// The source of the moment (standard input) has no more keys; a later source (a window that
// opens) may still have some.
void keyboard_source_ended(bool ended);

// The keys that the program reads, logged from now on: each code that getch returns, and a
// pause for the kbhit calls between them that found none. A script of the log replays the
// run. Off after keyboard_reset.
void keyboard_log_keys();
const std::vector<key_step>& keyboard_logged_keys();

// Host hooks. `on_poll` runs each time the program looks at the keyboard (a kbhit, or a
// getch that does not just fetch the key that kbhit reported); `wait` blocks until the
// host may have pushed a key or ended the input.
extern void (*keyboard_on_poll)(bool from_kbhit);
extern void (*keyboard_wait)();
