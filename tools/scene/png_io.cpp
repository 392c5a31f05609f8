// png_io.cpp -- decode_png over libpng; encode_indexed_png over the host's indexed PNGs
//
// libpng reports an error by a longjmp back to the call's setjmp. Each step that may fail
// sits in a small function of plain values and pointers only, with its own setjmp, so that
// nothing with a destructor lives between the jump and its target.
#include "png_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <stdexcept>

#include "platform/host/png_encode.h"

namespace y3d::scene {
namespace {

// Lives in decode_png's frame and is handed to libpng as its error pointer; the text is thus still
// there after the jump, when the exception is made.
struct png_failure {
    char message[256] = "";
};

// libpng requires that an error handler does not return. The message is copied first, cut to 255
// characters if longer, then control goes to the setjmp of whichever of read_header and read_rows
// is running.
void on_error(png_structp png, png_const_charp msg)
{
    auto* f = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", msg);
    png_longjmp(png, 1);
}

// Given to libpng so that warnings are dropped: its default handler would print them to stderr.
void on_warning(png_structp, png_const_charp)
{
}

struct memory_in {
    const std::uint8_t* data;
    std::size_t size, pos;
};

void read_memory(png_structp png, png_bytep out, png_size_t n)
{
    auto* in = static_cast<memory_in*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, while pos + n could. png_error does
    // not return, so the copy below runs only with n bytes at hand.
    if (in->size - in->pos < n)
        png_error(png, "the file ends early");
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
}

// A picture larger than this is not a texture sheet or a background anybody means.
constexpr png_uint_32 largest_side = 16384;

struct png_header {
    png_uint_32 width, height;
    int type, depth;
    png_colorp plte;
    int plte_count;
    std::size_t stride;
};

// Reads the header and sets the transforms: indexed stays indexed (8 bits), anything else
// becomes 8-bit RGBA.
bool read_header(png_structp png, png_infop info, memory_in* in, png_header* h)
{
    // The jump target has to be set before the first libpng call that may fail. An error in any
    // call below comes back here as a non-zero value and makes the function return false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, in, read_memory);
    // Set before png_read_info, so that a header with a side above the limit is refused there,
    // before decode_png sizes its buffers from it.
    png_set_user_limits(png, largest_side, largest_side);
    png_read_info(png, info);
    h->width = png_get_image_width(png, info);
    h->height = png_get_image_height(png, info);
    h->type = png_get_color_type(png, info);
    h->depth = png_get_bit_depth(png, info);
    h->plte = nullptr;
    h->plte_count = 0;
    if (h->type == PNG_COLOR_TYPE_PALETTE) {
        // The pointer leads into libpng's own storage: it is good only until
        // png_destroy_read_struct, and decode_png copies the colours before that.
        png_get_PLTE(png, info, &h->plte, &h->plte_count);
        if (h->depth < 8)
            png_set_packing(png);
    } else {
        if (h->depth == 16)
            png_set_strip_16(png);
        if (h->type == PNG_COLOR_TYPE_GRAY || h->type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        png_set_expand(png);
        // Adds an opaque fourth byte where the picture has no alpha; pixels that already have
        // alpha are left alone. Every true-colour or grey form thus ends at four bytes a pixel.
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is asked for after the update, when it counts the transforms: the width for an
    // indexed picture, four times the width for the others.
    h->stride = png_get_rowbytes(png, info);
    return true;
}

bool read_rows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads on to the end of the file, so damage or a cut after the last row fails as well.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

png_picture decode_png(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw std::runtime_error("not a PNG file");
    png_failure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error,
                                             on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test for both allocations: info is also null when png is.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("out of memory");
    }
    // Frees libpng's structures, then builds the exception from `failure`, which is this
    // function's own. It returns the exception, and the caller throws it.
    auto fail = [&]() {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::runtime_error(std::string("not a PNG that can be read: ") +
                                  failure.message);
    };
    memory_in in{bytes.data(), bytes.size(), 0};
    png_header h{};
    if (!read_header(png, info, &in, &h))
        throw fail();

    png_picture pic;
    pic.width = int(h.width);
    pic.height = int(h.height);
    pic.indexed = h.type == PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < h.plte_count; i++)
        pic.colours.push_back({h.plte[i].red, h.plte[i].green, h.plte[i].blue});
    std::vector<std::uint8_t>& raw = pic.indexed ? pic.index : pic.rgba;
    raw.resize(h.stride * h.height);
    std::vector<png_bytep> rows(h.height);
    // png_read_image wants a pointer to each row. They point into `raw`, which must not be resized
    // until read_rows is done.
    for (png_uint_32 y = 0; y < h.height; y++)
        rows[y] = raw.data() + y * h.stride;
    if (!read_rows(png, rows.data()))
        throw fail();
    png_destroy_read_struct(&png, &info, nullptr);

    if (pic.indexed) {
        pic.rgba.resize(std::size_t(h.width) * h.height * 4);
        for (std::size_t i = 0; i < std::size_t(h.width) * h.height; i++) {
            const std::uint8_t k = pic.index[i];
            // An index past the end of the palette is shown as black and does not read outside
            // `colours`. The index itself stays as it was in the file.
            const rgb8 c = k < pic.colours.size() ? pic.colours[k] : rgb8{0, 0, 0};
            pic.rgba[i * 4] = c[0];
            pic.rgba[i * 4 + 1] = c[1];
            pic.rgba[i * 4 + 2] = c[2];
            pic.rgba[i * 4 + 3] = 255;
        }
    }
    return pic;
}

std::vector<std::uint8_t> encode_indexed_png(int width, int height,
                                             const std::vector<std::uint8_t>& index,
                                             const std::vector<rgb8>& colours)
{
    // Entries beyond the given colours stay zero, so the encoder gets a full table of 256.
    std::uint8_t plte[256][3] = {};
    for (std::size_t i = 0; i < colours.size() && i < 256; i++)
        for (std::size_t c = 0; c < 3; c++)
            plte[i][c] = colours[i][c];
    const png_indexed png{width, height, index.data(), plte, int(colours.size())};
    std::vector<std::uint8_t> out;
    // The size is compared first: the encoder gets a bare pointer and has no way to see that the
    // index is too short for the picture.
    if (index.size() != std::size_t(width) * std::size_t(height) ||
        !png_encode_indexed(png, out))
        throw std::runtime_error("cannot encode PNG");
    return out;
}

}  // namespace y3d::scene
