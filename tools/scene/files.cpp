// files.cpp -- whole-file reads, and writes through a temporary file and a rename
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/notice.h"

namespace y3d::scene {
namespace {

[[noreturn]] void fail(const std::string& path, int err)
{
    std::string reason = err == ENOENT ? "no such file" : std::strerror(err);
    throw std::runtime_error(path + ": " + reason);
}

// The folder part of a path, for the temporary file beside it.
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
    // Without waiting: a FIFO with no writer opens at once, to be refused with a device and
    // a socket; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail(path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(path + ": is a folder, not a file");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(path + ": " +
                                 file_error_reason(file_not_regular_error(st.st_mode)));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            fail(path, err);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

std::string read_text(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = read_input(path);
    return std::string(bytes.begin(), bytes.end());
}

staged_outputs::~staged_outputs()
{
    for (const staged& f : files_)
        ::unlink(f.temp.c_str());
}

void staged_outputs::add(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw std::runtime_error(path + ": is a folder, not a file");
    std::string temp = folder_of(path) + "/.y3d-scene.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0 && errno == ENOENT)
        throw std::runtime_error(path + ": no such folder: " + folder_of(path));
    if (fd < 0)
        fail(path, errno);
    files_.push_back({temp, path});
    // The usual permissions of a new file, as the user's umask makes them.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            fail(path, err);
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        fail(path, err);
    }
    if (::close(fd) != 0)
        fail(path, errno);
}

void staged_outputs::commit()
{
    for (std::size_t i = 0; i < files_.size(); i++) {
        if (::rename(files_[i].temp.c_str(), files_[i].target.c_str()) != 0) {
            const int err = errno;
            fail(files_[i].target, err);
        }
        files_[i].temp.clear();
    }
    files_.clear();
}

void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    staged_outputs out;
    out.add(path, bytes);
    out.commit();
}

}  // namespace y3d::scene
