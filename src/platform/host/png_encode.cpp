// png_encode.cpp -- the PNG's chunks around one zlib stream. The stream comes from the
// deflate of stb_image_write, a header that compiles the same for the page as for the
// program, so that both give the same bytes (libpng has no build for the page here).
#include "platform/host/png_encode.h"

#include <array>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

uint32_t crc_of(const uint8_t* data, size_t size)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Length, name, data, and the CRC of name and data.
void chunk(std::vector<uint8_t>& out, const char (&name)[5], const uint8_t* data, size_t size)
{
    put32(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), name, name + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    put32(out, crc_of(out.data() + start, size + 4));
}

// The zlib stream of `rows`, into `z`; false if it could not be made.
bool deflate_rows(std::vector<uint8_t>& rows, std::vector<uint8_t>& z)
{
    int zlen = 0;
    unsigned char* out = stbi_zlib_compress(rows.data(), int(rows.size()), &zlen, 8);
    if (!out)
        return false;
    z.assign(out, out + zlen);
    std::free(out);
    return true;
}

// Rows and their stream, the oldest written over first.
struct kept_deflate {
    std::vector<uint8_t> rows, z;
};
constexpr size_t deflates_kept = 4;
bool keeping_deflates = false;
std::array<kept_deflate, deflates_kept> kept;
size_t next_kept = 0;

bool deflate_rows_kept(std::vector<uint8_t>& rows, std::vector<uint8_t>& z)
{
    for (const kept_deflate& k : kept)
        if (k.rows.size() == rows.size() && !k.z.empty() &&
            std::memcmp(k.rows.data(), rows.data(), rows.size()) == 0) {
            z = k.z;
            return true;
        }
    if (!deflate_rows(rows, z))
        return false;
    kept_deflate& k = kept[next_kept];
    next_kept = (next_kept + 1) % deflates_kept;
    k.rows = rows;
    k.z = z;
    return true;
}

}  // namespace

void png_keep_deflates(bool on)
{
    keeping_deflates = on;
    if (!on) {
        kept = {};
        next_kept = 0;
    }
}

bool png_encode_indexed(const png_indexed& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.width <= 0 || image.height <= 0 || !image.pixels || !image.colours ||
        image.colour_count < 1 || image.colour_count > 256)
        return false;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);

    std::vector<uint8_t> header;
    put32(header, uint32_t(image.width));
    put32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "PLTE", &image.colours[0][0], size_t(image.colour_count) * 3);

    // Pixels per unit go inversely with a pixel's size: a pixel 5 wide and 6 high is stored
    // as 6 per unit across and 5 down; the unit is unknown.
    if (image.aspect_x > 0 && image.aspect_y > 0) {
        std::vector<uint8_t> phys;
        put32(phys, uint32_t(image.aspect_y));
        put32(phys, uint32_t(image.aspect_x));
        phys.push_back(0);
        chunk(out, "pHYs", phys.data(), phys.size());
    }

    // Each row after its filter byte, 0: none, as suits an indexed picture.
    size_t w = size_t(image.width), h = size_t(image.height);
    std::vector<uint8_t> rows((w + 1) * h);
    for (size_t y = 0; y < h; y++)
        std::memcpy(&rows[y * (w + 1) + 1], image.pixels + y * w, w);
    std::vector<uint8_t> z;
    if (!(keeping_deflates ? deflate_rows_kept(rows, z) : deflate_rows(rows, z))) {
        out.clear();
        return false;
    }
    chunk(out, "IDAT", z.data(), z.size());

    chunk(out, "IEND", nullptr, 0);
    return true;
}
