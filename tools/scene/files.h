// files.h -- reading inputs and writing outputs whole: a failure names the file, and an
// output appears complete or not at all
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/output_file.h"

namespace y3d::scene {

// The whole file; throws std::runtime_error "PATH: reason" (no such file, a folder, ...).
// Read by host_read_file (platform/host/read_file.h).
std::vector<std::uint8_t> read_input(const std::string& path);
std::string read_text(const std::string& path);

// Outputs written to temporary files beside their targets (platform/host/output_file.h) and
// renamed over them only when every one is complete; whatever is not committed is removed.
class staged_outputs {
public:
    staged_outputs() = default;
    staged_outputs(const staged_outputs&) = delete;
    staged_outputs& operator=(const staged_outputs&) = delete;
    ~staged_outputs();

    // Throws std::runtime_error "PATH: reason" when the file cannot be written.
    void add(const std::string& path, const std::vector<std::uint8_t>& bytes);
    void commit();

private:
    std::vector<output_file> files_;
};

// One output, staged and committed.
void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace y3d::scene
