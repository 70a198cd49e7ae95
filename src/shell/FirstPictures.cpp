#include "shell/FirstPictures.h"

#include "shell/AssetFile.h"
#include "shell/ThreadPriority.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

// Both libraries are C; their headers need <cstdio> first.
#include <jpeglib.h>
#include <png.h>

namespace vc {

namespace {

// Far beyond any picture the game ships; a larger file is left to the engine.
constexpr long maxFirstPictureFileSize = 64L * 1024 * 1024;

bool endsWithNoCase(const std::string& text, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// PNG --------------------------------------------------------------------------------------------

struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes->size() - source->at < count) png_error(png, "truncated");
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

void quietPngWarning(png_structp, png_const_charp) {}

// 8-bit RGB and RGBA only, and none of the chunks that would make the engine change the colours
// (transparency, gamma, sRGB): with those its own loader applies no transformation at all.
// Fills `decoded` and `rows`, the caller's, so that nothing the jump back to setjmp skips is left
// to the jump.
bool decodePng(const std::vector<std::uint8_t>& bytes, DecodedPicture& decoded, std::vector<png_bytep>& rows) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool plain = depth == 8 && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA) &&
                       interlace == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS) &&
                       !png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_sRGB);
    if (!plain || width == 0 || height == 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    // The engine keeps RGBA as A8R8G8B8, which in memory is B, G, R, A on this little-endian target.
    if (alpha) png_set_bgr(png);
    decoded.format = alpha ? irr::video::ECF_A8R8G8B8 : irr::video::ECF_R8G8B8;
    decoded.size = irr::core::dimension2du(width, height);
    const std::size_t pitch = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    decoded.pixels.resize(pitch * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = decoded.pixels.data() + y * pitch;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// JPEG -------------------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void leaveJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }
void quietJpeg(j_common_ptr) {}

// Three-component JPEGs, decoded to RGB without smoothed upsampling, as the engine decodes them.
bool decodeJpeg(const std::vector<std::uint8_t>& bytes, DecodedPicture& decoded) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.output_message = quietJpeg;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 3 || (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    decoded.format = irr::video::ECF_R8G8B8;
    decoded.size = irr::core::dimension2du(info.output_width, info.output_height);
    const std::size_t pitch = static_cast<std::size_t>(info.output_width) * 3;
    decoded.pixels.resize(pitch * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.pixels.data() + info.output_scanline * pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !decoded.pixels.empty();
}

// What the engine's texture makes of an R8G8B8 image, done here on the decoding thread: opaque
// A8R8G8B8, then the texture's own copy is a plain one.
void makeOpaqueA8R8G8B8(DecodedPicture& picture) {
    if (picture.format != irr::video::ECF_R8G8B8) return;
    const std::size_t count = picture.pixels.size() / 3;
    std::vector<std::uint8_t> argb(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rgb = &picture.pixels[i * 3];
        const std::uint32_t pixel = 0xff000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        std::memcpy(&argb[i * 4], &pixel, 4);
    }
    picture.pixels = std::move(argb);
    picture.format = irr::video::ECF_A8R8G8B8;
}

std::vector<DecodedPicture> decodeAll(const std::vector<std::string>& files) {
    std::vector<DecodedPicture> pictures;
    for (const std::string& file : files) {
        DecodedPicture picture;
        picture.file = file;
        if (decodePicture(file, picture)) pictures.push_back(std::move(picture));
    }
    return pictures;
}

} // namespace

bool decodePicture(const std::string& file, DecodedPicture& picture) {
    std::vector<std::uint8_t> bytes;
    if (!readAssetFile(file.c_str(), maxFirstPictureFileSize, bytes) || bytes.empty()) return false;
    DecodedPicture decoded;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (endsWithNoCase(file, ".png")) ok = decodePng(bytes, decoded, rows);
    else if (endsWithNoCase(file, ".jpg") || endsWithNoCase(file, ".jpeg")) ok = decodeJpeg(bytes, decoded);
    if (!ok) return false;
    makeOpaqueA8R8G8B8(decoded);
    decoded.file = file;
    picture = std::move(decoded);
    return true;
}

FirstPictures::FirstPictures(std::vector<std::string> files)
    : decoding(std::async(std::launch::async, [list = std::move(files)] {
          lowerThisThread(startupHelperNiceness);
          return decodeAll(list);
      })) {}

FirstPictures::~FirstPictures() {
    if (decoding.valid()) decoding.wait();
}

void FirstPictures::makeTextures(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files) {
    if (!decoding.valid()) return;
    for (DecodedPicture& picture : decoding.get()) {
        // The engine names a texture it loads by the file's absolute path.
        const irr::io::path name = files->getAbsolutePath(picture.file.c_str());
        if (driver->findTexture(name)) continue;
        irr::video::IImage* image = driver->createImageFromData(picture.format, picture.size, picture.pixels.data(),
                                                                true, false);
        if (!image) continue;
        driver->addTexture(name, image);
        image->drop();
    }
}

} // namespace vc
