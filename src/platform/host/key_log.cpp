// key_log.cpp -- the keyboard's log written whole under its name, or not at all
#include "platform/host/key_log.h"

#include "platform/keyboard.h"
#include "platform/host/output_file.h"

namespace {

// Opens the file before the run but fills it in one go at the end, from the keys that the keyboard
// has kept. `logging` is true only while `log_file` awaits its commit or abandon.
output_file log_file;
bool logging = false;

}  // namespace

bool key_log_start(const std::string& path, std::string& error)
{
    logging = false;
    if (path.empty())
        return true;
    if (!output_open(log_file, path, error))
        return false;
    logging = true;
    return true;
}

void key_log_abandon()
{
    if (logging)
        output_abandon(log_file);
    logging = false;
}

bool key_log_finish(std::string& error)
{
    if (!logging)
        return true;
    // Cleared before the write, so whatever its outcome, a later finish or abandon leaves the file
    // alone.
    logging = false;
    std::string script = keyscript_format(keyboard_logged_keys());
    if (!output_write(log_file, script.data(), script.size())) {
        error = output_error(log_file);
        output_abandon(log_file);
        return false;
    }
    return output_commit(log_file, error);
}
