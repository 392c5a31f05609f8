// keys.cpp -- fuzz target: key scripts
//
// Checks: a script that parses, printed back in canonical tokens, parses to the same keys,
// and printing those gives the same text again; a script that does not parse names a
// token of its own text.
#include <vector>

#include "fuzz.h"
#include "platform/keyboard.h"

namespace {

// The names of the key script, as the parser knows them; a 0 followed by one of these
// scan codes prints as the name of the extended key.
struct named {
    const char* name;
    int code;
};
constexpr named plain_keys[] = {{"esc", 27}, {"enter", 13}, {"space", 32}, {"tab", 9},
                                {"backspace", 8}};
constexpr named extended_keys[] = {
    {"up", 72},  {"down", 80}, {"left", 75}, {"right", 77}, {"home", 71}, {"end", 79},
    {"pgup", 73}, {"pgdn", 81}, {"ins", 82}, {"del", 83},   {"f1", 59},   {"f2", 60},
    {"f3", 61},  {"f4", 62},   {"f5", 63},   {"f6", 64},    {"f7", 65},   {"f8", 66},
    {"f9", 67},  {"f10", 68},  {"f11", 133}, {"f12", 134}};

std::string canonical(const std::vector<key_step>& steps)
{
    std::string text;
    for (size_t i = 0; i < steps.size(); i++) {
        const key_step& s = steps[i];
        std::string token;
        if (s.code < 0) {
            token = "~" + std::to_string(s.pause);
        } else if (s.code == 0 && i + 1 < steps.size()) {
            for (const named& k : extended_keys)
                if (steps[i + 1].code == k.code)
                    token = k.name;
            if (!token.empty())
                i++;
        }
        if (token.empty() && s.code >= 0) {
            for (const named& k : plain_keys)
                if (s.code == k.code)
                    token = k.name;
            if (token.empty())
                token = s.code > 32 && s.code < 127 ? std::string(1, char(s.code))
                                                    : "#" + std::to_string(s.code);
        }
        text += (text.empty() ? "" : " ") + token;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<key_step> steps;
    std::string error;
    if (!keyscript_parse(text, steps, error)) {
        size_t open = error.find('\''), close = error.rfind('\'');
        FUZZ_CHECK(open != std::string::npos && close > open, "error '%s'", error.c_str());
        std::string token = error.substr(open + 1, close - open - 1);
        FUZZ_CHECK(!token.empty() && text.find(token) != std::string::npos,
                   "the token named is not in the script: %s", error.c_str());
        return 0;
    }
    for (const key_step& s : steps)
        FUZZ_CHECK((s.code >= 0 && s.code <= 255 && s.pause == 0) || (s.code == -1 && s.pause > 0),
                   "step %d %d", s.code, s.pause);
    std::string printed = canonical(steps);
    std::vector<key_step> again;
    FUZZ_CHECK(keyscript_parse(printed, again, error), "'%s': %s", printed.c_str(),
               error.c_str());
    FUZZ_CHECK(again == steps, "'%s' parses to other keys", printed.c_str());
    FUZZ_CHECK(canonical(again) == printed, "'%s' prints otherwise", printed.c_str());
    return 0;
}
