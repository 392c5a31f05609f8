// conio.cpp -- kbhit and getch over one key queue
#include <deque>

#include "platform/conio.h"
#include "platform/keyboard.h"

// Serves kbhit and getch from one queue, in which a negative code stands for a run of polls that
// find nothing and any other code is a key. A script fills the queue and shuts out pushed keys;
// otherwise pushes fill it until input ends. When the queue is empty and input or its source has
// ended, kbhit reports a key and getch returns Esc each time. With logging on, both record what
// they delivered as steps of the same form.
void (*keyboard_on_poll)(bool) = nullptr;
void (*keyboard_wait)() = nullptr;

namespace {

constexpr int key_esc = 27;

std::deque<key_step> queue;
bool input_ended = false;
bool source_ended = false;
bool scripted = false;
bool reported = false;  // the last call was a kbhit that found a key
bool logging = false;
std::vector<key_step> logged;

void log_pause()
{
    if (!logging)
        return;
    // Misses in a row share one step: three of them log as {-1, 3}.
    if (!logged.empty() && logged.back().code < 0)
        logged.back().pause++;
    else
        logged.push_back({-1, 1});
}

int log_key(int code)
{
    if (logging)
        logged.push_back({code, 0});
    return code;
}

void drop_pauses()
{
    while (!queue.empty() && queue.front().code < 0)
        queue.pop_front();
}

}  // namespace

void keyboard_reset()
{
    queue.clear();
    input_ended = false;
    source_ended = false;
    scripted = false;
    reported = false;
    logging = false;
    logged.clear();
}

void keyboard_log_keys()
{
    logging = true;
    logged.clear();
}

const std::vector<key_step>& keyboard_logged_keys()
{
    return logged;
}

void keyboard_use_script(const std::vector<key_step>& steps)
{
    keyboard_reset();
    scripted = true;
    queue.assign(steps.begin(), steps.end());
    // A used-up script counts as input that has ended: Esc from then on.
    input_ended = true;
}

void keyboard_push(uint8_t code)
{
    if (!scripted && !input_ended)
        queue.push_back({code, 0});
}

void keyboard_push_key(const dos_key& key)
{
    uint8_t codes[2];
    for (int i = 0, n = dos_key_codes(key, codes); i < n; i++)
        keyboard_push(codes[i]);
}

void keyboard_end_input()
{
    input_ended = true;
}

void keyboard_source_ended(bool ended)
{
    source_ended = ended;
}

int kbhit()
{
    if (keyboard_on_poll)
        keyboard_on_poll(true);
    // A pause of 2 makes two calls return 0, and the third sees the step behind it.
    if (!queue.empty() && queue.front().code < 0) {
        if (--queue.front().pause <= 0)
            queue.pop_front();
        reported = false;
        log_pause();
        return 0;
    }
    reported = !queue.empty() || input_ended || source_ended;
    if (!reported)
        log_pause();
    return reported;
}

int getch()
{
    // A kbhit that found a key has already run the hook, so it is not run again for that key.
    if (!reported && keyboard_on_poll)
        keyboard_on_poll(false);
    reported = false;
    for (;;) {
        // A blocking read has no use for pauses, and without this a negative code would be
        // returned as a key.
        drop_pauses();
        if (!queue.empty()) {
            int code = queue.front().code;
            queue.pop_front();
            return log_key(code);
        }
        if (input_ended || source_ended)
            return log_key(key_esc);
        if (keyboard_wait)
            keyboard_wait();
        else
            input_ended = true;  // nothing can ever deliver a key
    }
}
