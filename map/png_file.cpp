// libpng reports its failures by longjmp.  Nothing between setjmp and the
// end of write_png has a destructor to skip (what needs one is static); the
// writes go through write_bytes, which keeps the first stream error instead
// of letting libpng decide what a short write means.

#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <vector>

#include "row_deflate.h"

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

// The pixels go out in chunks of about this size, as libpng's own writer does.
constexpr std::size_t idat_chunk_size = 32768;
constexpr png_byte idat_name[] = "IDAT";
// The keyword of the tEXt chunk that says where a map lies in the picture.
char map_keyword[] = "Kravon map";
constexpr png_byte iend_name[] = "IEND";

void write_idat(png_structp png, RowDeflater& deflater) {
    if (deflater.bytes.empty()) return;
    png_write_chunk(png, idat_name, deflater.bytes.data(), deflater.bytes.size());
    deflater.bytes.clear();
}

}  // namespace

int write_png(const Picture& picture, std::FILE* out) {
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
    // One chunk per map, before the pixels, so that a reader finds the maps
    // without decoding them.  No time chunk: the same world gives the same bytes.
    static std::vector<png_text> texts;
    texts.assign(picture.map_texts.size(), png_text{});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = map_keyword;
        texts[i].text = const_cast<char*>(picture.map_texts[i].c_str());
        texts[i].text_length = picture.map_texts[i].size();
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // libpng writes the signature, the header and every chunk with its
    // length and CRC; the pixels' zlib stream is made from the picture's own
    // repeats (row_deflate.cpp), which libpng's row writer would hand to
    // zlib's general search at many times the cost of the whole drawing.
    // Static as well: a longjmp must not leave objects with destructors
    // behind it.
    static RowDeflater deflater;
    static PixelRow row;
    start_rows(deflater, picture.width);
    for (int y = 0; y < picture.height; ++y) {
        if (picture_row(picture, y, row) == PictureRow::again) {
            add_row_again(deflater);
        } else {
            add_row(deflater, row);
        }
        if (deflater.bytes.size() >= idat_chunk_size) write_idat(png, deflater);
    }
    finish_rows(deflater);
    write_idat(png, deflater);
    png_write_chunk(png, iend_name, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return sink.error;
}
