// keyscript.cpp -- the key script of --keys: characters, key names, #N codes and ~N pauses
#include <charconv>
#include <cstring>

#include "platform/dos_keys.h"
#include "platform/keyboard.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A whole decimal number in 0..limit, or -1.
int number(std::string_view digits, int limit)
{
    // from_chars takes a minus sign and stops at the first character that is no digit, so the
    // check below also needs the sign and the end: "12x" and "-5" both give -1, as does a number
    // too big for int.
    int value = 0;
    if (digits.empty())
        return -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > limit)
        return -1;
    return value;
}

// Appends the steps of one token, which must not be empty because token[0] is read unchecked. The
// length test comes first so that a lone "#" or "~" is that character's key, while "#35" is a code
// and "~35" a pause.
bool add_token(std::string_view token, std::vector<key_step>& steps)
{
    if (token.size() == 1) {
        unsigned char c = static_cast<unsigned char>(token[0]);
        if (c < 33 || c > 126)
            return false;
        steps.push_back({c, 0});
        return true;
    }
    if (token[0] == '#') {
        int code = number(token.substr(1), 255);
        if (code < 0)
            return false;
        steps.push_back({code, 0});
        return true;
    }
    if (token[0] == '~') {
        int pause = number(token.substr(1), 1'000'000'000);
        if (pause < 0)
            return false;
        // "~0" is accepted but adds no step.
        if (pause > 0)
            steps.push_back({-1, pause});
        return true;
    }
    const dos_key* key = dos_key_named(token);
    if (!key)
        return false;
    uint8_t codes[2];
    for (int i = 0, n = dos_key_codes(*key, codes); i < n; i++)
        steps.push_back({codes[i], 0});
    return true;
}

}  // namespace

// Replaces whatever `steps` held. On failure it keeps the steps of the tokens before the bad one;
// `error` is written only then.
bool keyscript_parse(std::string_view text, std::vector<key_step>& steps, std::string& error)
{
    steps.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i]))
            i++;
        size_t start = i;
        while (i < text.size() && !is_space(text[i]))
            i++;
        // Only white space was left after the last token.
        if (start == i)
            break;
        std::string_view token = text.substr(start, i - start);
        if (!add_token(token, steps)) {
            error = "unknown key in the key script: '" + std::string(token) + "'";
            return false;
        }
    }
    return true;
}

std::string keyscript_format(const std::vector<key_step>& steps)
{
    std::string text, line;
    auto put = [&](const std::string& token) {
        // The 1 is the space between tokens: a line of 76 characters still takes "#13", making 80,
        // but not "#200".
        if (!line.empty() && line.size() + 1 + token.size() > 80) {
            text += line + "\n";
            line.clear();
        }
        line += line.empty() ? token : " " + token;
    };
    for (size_t i = 0; i < steps.size(); i++) {
        const key_step& step = steps[i];
        if (step.code < 0) {
            put("~" + std::to_string(step.pause));
            continue;
        }
        // An extended key: its name for the 0 and the scan code that follows it.
        const dos_key* name =
            dos_key_delivering(step.code, i + 1 < steps.size() ? steps[i + 1].code : -1);
        if (name) {
            put(name->name);
            // The name stands for this step and the scan code after it, so the next step is
            // skipped.
            if (name->scan >= 0)
                i++;
        } else if (step.code > 32 && step.code < 127) {
            // A bare "#" or "~" reads back as itself, since add_token tests single characters
            // first.
            put(std::string(1, char(step.code)));
        } else {
            put("#" + std::to_string(step.code));
        }
    }
    if (!line.empty())
        text += line + "\n";
    return text;
}
