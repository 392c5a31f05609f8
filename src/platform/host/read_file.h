// read_file.h -- a whole file read into memory, for the host's options and for the tools
#pragma once

#include <cstddef>
#include <string>

// The whole file `path` into `bytes`; false with errno set: EISDIR for a folder, EFBIG for
// a file of more than `most` bytes (a file without end, /dev/zero, is refused rather than
// read until memory ends). With `regular_only`, anything but a regular file (a FIFO, whose
// open would wait for a writer, a device, a socket) is refused at once, with errno
// file_not_regular_error (platform/notice.h); without it a script may come from a pipe.
bool host_read_file(const std::string& path, std::string& bytes, size_t most = 16 << 20,
                    bool regular_only = false);
