// libpng reports its failures by longjmp.  Everything between setjmp and the
// end of write_png is plain data, so the jump skips no destructor; the
// writes go through write_bytes, which keeps the first stream error instead
// of letting libpng decide what a short write means.

#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>

namespace {

struct PngSink {
    std::FILE* out;
    int error;
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->error != 0) return;
    if (std::fwrite(data, 1, length, sink->out) != length) sink->error = errno != 0 ? errno : EIO;
}

void flush_bytes(png_structp) {}

}  // namespace

int write_png(Picture& picture, std::FILE* out) {
    // Static, not automatic: its error is set between setjmp and a longjmp,
    // and read after the jump.
    static PngSink sink;
    sink = {out, 0};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return ENOMEM;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return ENOMEM;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return sink.error != 0 ? sink.error : EIO;
    }
    png_set_write_fn(png, &sink, write_bytes, flush_bytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The picture is plain squares, and zlib's time goes with the bytes it
    // is given rather than with how well they pack, so each row gets the
    // filter that turns it into runs of zeros, which run-length matching
    // packs at the least cost: a row that starts a row of squares (or the
    // paper below the map) follows a row of other colours, and "sub" turns
    // each square into zeros after its first pixel; every other row repeats
    // the row above but for a ring's edge or a letter, and "up" turns it
    // into zeros.  For a whole world at 8 pixels that gives 12 kB, against
    // 18 kB for "up" alone at the default strategy.  A small hash (memory
    // level 4) is all that run-length matching needs, and saves zlib
    // sliding a large one along the window every 32 kB.
    // libpng sets up its row buffers at the first row for the filters named
    // then, and keeps the row above only if "up" is one of them: so the first
    // row goes out with both (libpng picks), and the rows after it switch.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_mem_level(png, 4);
    png_write_info(png, info);
    const int map_height = world_height * picture.z;
    for (int y = 0; y < picture.height; ++y) {
        if (y > 0) {
            const bool follows_other_colours = y == map_height || (y < map_height && y % picture.z == 0);
            png_set_filter(png, PNG_FILTER_TYPE_BASE, follows_other_colours ? PNG_FILTER_SUB : PNG_FILTER_UP);
        }
        png_write_row(png, const_cast<png_bytep>(picture_row(picture, y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return sink.error;
}
