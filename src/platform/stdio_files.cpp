// stdio_files.cpp -- fopen as the program meets it on DOS: what it reads is a file on a disk
//
// The program opens its scene and background with fopen. Here a name may stand for a FIFO,
// whose open waits for a writer for good, or a device that never ends. The link sends our
// own code's fopen here (-Wl,--wrap=fopen, native builds): a name opened for reading that
// is not a regular file is refused as one that cannot be opened, with an errno value that
// file_error_reason names, and the program's own words for such a file follow. A folder
// still opens, as it did, and fails at the first read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/notice.h"

extern "C" FILE* __real_fopen(const char* name, const char* mode);

extern "C" FILE* __wrap_fopen(const char* name, const char* mode)
{
    if (mode[0] != 'r' || std::strchr(mode, '+'))
        return __real_fopen(name, mode);
    // Without waiting: a FIFO with no writer opens at once, to be refused.
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        error = file_not_regular_error(unsigned(st.st_mode));
    else if (int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    FILE* f = error ? nullptr : ::fdopen(fd, mode);
    if (!f) {
        error = error ? error : errno;
        ::close(fd);
        errno = error;
    }
    return f;
}
