// read_file.cpp -- whole files into memory
#include "platform/host/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/notice.h"

// Checks the file's type with fstat before reading, then appends pieces of up to 64 KiB until the
// end, an error or the limit. A failure during reading leaves the part read so far in `bytes`.
bool host_read_file(const std::string& path, std::string& bytes, size_t most, bool regular_only)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
    if (fd < 0)
        return false;
    struct stat st {};
    int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (e == 0 && regular_only && !S_ISREG(st.st_mode))
        e = file_not_regular_error(unsigned(st.st_mode));
    bytes.clear();
    char buf[65536];
    while (e == 0) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : 0;
            break;
        }
        // The size never passes `most`, so the subtraction cannot wrap: with most = 100000, 65536
        // bytes read leave room for 34464.
        if (size_t(n) > most - bytes.size())
            e = EFBIG;
        else
            bytes.append(buf, size_t(n));
    }
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = e;
    return e == 0;
}
