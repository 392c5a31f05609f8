// stdout_check.cpp -- standard output flushed, closed and checked at a program's end
#include "platform/stdout_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

int first_error = 0;

}  // namespace

void stdout_hold()
{
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void stdout_write_failed(int error)
{
    if (first_error == 0)
        first_error = error ? error : EIO;
}

int stdout_close(const char* program, int status, int failed)
{
    // C++ streams write through stdio here: stdio's flush first, for its errno, then the
    // streams' state.
    int error = first_error;
    bool bad = false;
    if (std::fflush(stdout) != 0) {
        bad = true;
        error = error ? error : errno;
    }
    std::cout.flush();
    bad = bad || !std::cout || std::ferror(stdout);
    // A standard output closed from the start (>&-) fails its close alone: nothing lost.
    if (std::fclose(stdout) != 0 && (bad || error != 0 || errno != EBADF)) {
        bad = true;
        error = error ? error : errno;
    }
    if (!bad && error == 0)
        return status;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 std::strerror(error ? error : EIO));
    return status == 0 ? failed : status;
}
