// png_file.cpp -- a screen as an indexed PNG file under its final name, or a free numbered one
#include "platform/host/png_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/host/output_file.h"

namespace {

// The PNG into a file that is open already; false when a write failed.
bool write_png(output_file& file, const screen_image& image)
{
    std::vector<uint8_t> bytes;
    return screen_png(image, bytes) && output_write(file, bytes.data(), bytes.size());
}

}  // namespace

bool png_write(const std::string& path, const screen_image& image, std::string& error)
{
    output_file file;
    if (!output_open(file, path, error))
        return false;
    if (!write_png(file, image)) {
        error = file.error ? output_error(file) : "cannot encode " + path;
        output_abandon(file);
        return false;
    }
    return output_commit(file, error);
}

bool png_write_numbered(const std::string& dir, const screen_image& image, std::string& path,
                        std::string& error)
{
    auto name = [&dir](int n) {
        char base[32];
        std::snprintf(base, sizeof base, "/y3d-%04d.png", n);
        return dir + base;
    };
    int n = 1;
    while (n <= 9999 && ::access(name(n).c_str(), F_OK) == 0)
        n++;
    output_file file;
    if (n > 9999 || !output_open(file, name(n), error)) {
        if (n > 9999)
            error = "no free screenshot name left in " + dir;
        return false;
    }
    if (!write_png(file, image)) {
        error = file.error ? output_error(file) : "cannot encode " + file.path;
        output_abandon(file);
        return false;
    }
    // Taking the name only if it is still free: another copy of the program may have
    // taken it meanwhile.
    for (; n <= 9999; n++) {
        file.path = name(n);
        if (output_commit(file, error, true)) {
            path = file.path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    output_abandon(file);
    error = "no free screenshot name left in " + dir;
    return false;
}
