// files.cpp -- the host's whole-file reads and staged writes, with messages naming the file
#include "files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/host/read_file.h"
#include "platform/notice.h"

namespace y3d::scene {
namespace {

// A picture or a scene larger than this is no input anybody means.
constexpr std::size_t largest_input = std::size_t(1) << 30;

[[noreturn]] void fail(const std::string& path, int err)
{
    std::string reason = err == ENOENT           ? "no such file"
                         : err == EISDIR         ? "is a folder, not a file"
                         : file_not_regular(err) ? file_error_reason(err)
                                                 : std::strerror(err);
    throw std::runtime_error(path + ": " + reason);
}

// The folder part of a path, for the message when it is missing.
std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::uint8_t> read_input(const std::string& path)
{
    const std::string text = read_text(path);
    // one copy of the whole, not a byte at a time
    std::vector<std::uint8_t> bytes(text.size());
    if (!text.empty())
        std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

std::string read_text(const std::string& path)
{
    std::string bytes;
    // Only a regular file: a FIFO would keep the command waiting for good.
    if (!host_read_file(path, bytes, largest_input, true))
        fail(path, errno);
    return bytes;
}

staged_outputs::~staged_outputs()
{
    for (output_file& f : files_)
        output_abandon(f);
}

void staged_outputs::add(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fail(path, EISDIR);
    std::string error;
    output_file& f = files_.emplace_back();
    if (!output_open(f, path, error)) {
        const int err = f.error;
        files_.pop_back();
        if (err == ENOENT)
            throw std::runtime_error(path + ": no such folder: " + folder_of(path));
        fail(path, err);
    }
    // Each file whole on the disk before any of them takes its name.
    if (!output_write(f, bytes.data(), bytes.size()) || !output_finish(f, error, true))
        fail(path, f.error);
}

void staged_outputs::commit()
{
    // Those renamed leave the list, so that a later failure removes only what is left.
    while (!files_.empty()) {
        output_file f = std::move(files_.front());
        files_.erase(files_.begin());
        std::string error;
        if (!output_commit(f, error))
            fail(f.path, f.error);
    }
}

void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    staged_outputs out;
    out.add(path, bytes);
    out.commit();
}

}  // namespace y3d::scene
