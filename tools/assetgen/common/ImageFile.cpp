/*
 * Encodes RGBA pictures as PNG or JPEG in memory, using libpng and libjpeg. Both encoders follow
 * the order their library requires: create the state, set the destination, describe the picture,
 * start, feed rows from top to bottom, finish, then release. Each copies pixels through a one-row
 * buffer, which drops alpha when the output has none.
 */
#include "ImageFile.h"

#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace assetkit {

namespace {

// libpng calls this repeatedly with pieces of the output; the io pointer is the vector given to
// png_set_write_fn.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but a null callback would make libpng fall back to its own flush for
// stdio files.
void flushNothing(png_structp) {}

} // namespace

std::vector<std::uint8_t> encodePng(const Image& image, bool withAlpha, int compressionLevel) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("png_create_write_struct failed");
    png_infop info = png_create_info_struct(png);
    // With no error handler of our own, libpng reports a failure in the calls below by jumping
    // back here, where the structs are released and an exception is thrown.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compressionLevel);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<size_t>(image.width) * (withAlpha ? 4 : 3));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            const int channels = withAlpha ? 4 : 3;
            // Rows are packed tightly, so x = 2 starts at byte 8 with alpha and at byte 6 without.
            for (int c = 0; c < channels; ++c) row[static_cast<size_t>(x) * channels + c] = p[c];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller
    // to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first; quality then
    // adjusts the default tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<size_t>(image.width) * 3);
    // The library advances next_scanline as each row is written, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            row[static_cast<size_t>(x) * 3 + 0] = p[0];
            row[static_cast<size_t>(x) * 3 + 1] = p[1];
            row[static_cast<size_t>(x) * 3 + 2] = p[2];
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, and the bytes must be copied
    // before free.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

} // namespace assetkit
