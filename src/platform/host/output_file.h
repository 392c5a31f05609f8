// output_file.h -- a file that appears whole under its name or not at all: written under a
// temporary name in the same folder and renamed when complete
#pragma once

#include <cstddef>
#include <string>

struct output_file {
    std::string path;   // the final name
    std::string temp;   // where the bytes go until the rename; `path` itself for a device
    int fd = -1;
    long written = 0;   // bytes written so far
    int error = 0;      // the errno of the first failed write; later writes are refused
};

// Creates the temporary file beside `path`. A path that names something other than a
// regular file (/dev/full, a pipe) is written directly. False with the reason in `error`.
bool output_open(output_file& file, const std::string& path, std::string& error);
// Appends `size` bytes; false once any write has failed.
bool output_write(output_file& file, const void* data, size_t size);
// Drops everything after the first `length` bytes, and lets writes go on from there:
// what a recorder keeps when a later part could not be written.
bool output_truncate(output_file& file, long length);
// Closes the file without naming it yet, its bytes first made durable on the disk with
// `sync`: so that several files can all be whole before any of them takes its name. False
// with the reason in `error`; the file stays for `output_abandon`.
bool output_finish(output_file& file, std::string& error, bool sync = false);
// Closes the file (unless `output_finish` did) and gives it its name; on failure the temporary file is removed. With
// `keep_existing`, a file that already has the name is left alone: the call fails with
// errno EEXIST and the temporary file stays, so that the caller may choose another name
// in `path` and commit again.
bool output_commit(output_file& file, std::string& error, bool keep_existing = false);
// Closes and removes the temporary file; nothing appears under the final name.
void output_abandon(output_file& file);
// "cannot write PATH: reason" for the file's first failure.
std::string output_error(const output_file& file);
