// output_file.cpp -- files written under a temporary name and renamed when whole
#include "platform/host/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Carries a file's bytes to a temporary name and then to the final one. `output_open` chooses
// where to write, `output_write` appends and keeps the first errno in `file.error`, and
// `output_commit` closes through `output_finish` and renames, or `output_abandon` unlinks. `temp`
// equal to `path` marks a device written in place, for which truncating, renaming and unlinking
// are skipped. An `fd` of -1 means nothing is left to close.
bool is_device(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

// An `error` of 0 reads as EIO, so the message still names a reason.
std::string output_error(const output_file& file)
{
    return "cannot write " + file.path + ": " + std::strerror(file.error ? file.error : EIO);
}

bool output_open(output_file& file, const std::string& path, std::string& error)
{
    file = output_file{};
    file.path = path;
    if (is_device(path)) {
        file.temp = path;
        file.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        // A dot name in the same folder: hidden from a listing, and on the same file system,
        // so that the rename is one step.
        size_t slash = path.rfind('/');
        // With process 42, "out/a.png" splits into "out/" and "a.png", and the first name tried is
        // "out/.a.png.42-0.part".
        std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        for (int n = 0; n < 100 && file.fd < 0; n++) {
            file.temp = dir + "." + base + "." + std::to_string(::getpid()) + "-" +
                        std::to_string(n) + ".part";
            // O_EXCL refuses a name already taken, which moves on to the next `n`; any other errno
            // would only repeat, so it ends the loop.
            file.fd = ::open(file.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file.fd < 0 && errno != EEXIST)
                break;
        }
    }
    if (file.fd < 0) {
        // errno is saved before the message is built, since building strings may change it.
        file.error = errno;
        error = output_error(file);
        return false;
    }
    return true;
}

bool output_write(output_file& file, const void* data, size_t size)
{
    if (file.error)
        return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(file.fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a full disk; otherwise the loop would spin without
        // progress.
        if (n <= 0) {
            file.error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        size -= size_t(n);
        file.written += long(n);
    }
    return true;
}

bool output_truncate(output_file& file, long length)
{
    if (file.temp != file.path && ::ftruncate(file.fd, length) != 0)
        return false;
    // ftruncate leaves the file offset where it was; without the seek the next write would leave a
    // gap of zero bytes.
    if (file.temp != file.path && ::lseek(file.fd, length, SEEK_SET) != length)
        return false;
    file.written = length;
    file.error = 0;
    return true;
}

bool output_finish(output_file& file, std::string& error, bool sync)
{
    // A device or a pipe may take no fsync (EINVAL): it has nothing to make durable.
    if (sync && file.fd >= 0 && !file.error && ::fsync(file.fd) != 0 && errno != EINVAL)
        file.error = errno;
    // close can report a write failure of its own, but an earlier error is kept as the cause.
    if (file.fd >= 0 && ::close(file.fd) != 0 && !file.error)
        file.error = errno;
    file.fd = -1;
    if (file.error)
        error = output_error(file);
    return !file.error;
}

bool output_commit(output_file& file, std::string& error, bool keep_existing)
{
    // This call asks for no sync: a caller that wants the bytes durable first calls
    // `output_finish` with `sync`, and this second call then finds nothing to close.
    if (!output_finish(file, error)) {
        output_abandon(file);
        return false;
    }
    if (file.temp == file.path)
        return true;
    int flags = keep_existing ? RENAME_NOREPLACE : 0;
    int done = ::renameat2(AT_FDCWD, file.temp.c_str(), AT_FDCWD, file.path.c_str(), flags);
    if (done != 0 && keep_existing && errno == EINVAL) {
        // A file system without the no-replace flag: look first.
        struct stat st {};
        // Sets the same errno as the no-replace rename, so the branch below handles both.
        if (::stat(file.path.c_str(), &st) == 0)
            errno = EEXIST;
        else
            done = ::rename(file.temp.c_str(), file.path.c_str());
    }
    if (done != 0 && keep_existing && errno == EEXIST) {
        error = "cannot write " + file.path + ": " + std::strerror(EEXIST);
        // Set again after the message is built, for a caller that tests errno.
        errno = EEXIST;
        return false;  // the temporary file stays, for another name
    }
    if (done != 0) {
        file.error = errno;
        error = output_error(file);
        output_abandon(file);
        return false;
    }
    return true;
}

void output_abandon(output_file& file)
{
    if (file.fd >= 0)
        ::close(file.fd);
    file.fd = -1;
    if (file.temp != file.path && !file.temp.empty())
        ::unlink(file.temp.c_str());
}
