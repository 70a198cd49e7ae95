#pragma once
// The pictures of the first frames (the loading picture, then the menu's), decoded on a thread of
// their own from the start of the program, while the window opens: decoding them on the main
// thread would hold the loading picture back by as long again.
//
// The decoding gives the very pixels the engine's own loaders give, as its textures convert them, and
// the textures get the names the engine would give them, so its getTexture finds them and nothing
// drawn differs. A file this decoder does not take (a missing or broken one, or a kind of PNG or
// JPEG the game's own tools never write) is left to the engine, which then behaves as it always has.
#include <irrlicht.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace vc {

// A picture as the engine's texture holds it once made from its loader's image: A8R8G8B8
// (opaque for JPEGs and PNGs without alpha), rows top to bottom without padding.
struct DecodedPicture {
    std::string file;
    irr::video::ECOLOR_FORMAT format = irr::video::ECF_A8R8G8B8;
    irr::core::dimension2du size;
    std::vector<std::uint8_t> pixels;
};

// Decodes one file; false (and the picture untouched) when the engine must load it itself.
bool decodePicture(const std::string& file, DecodedPicture& picture);

class FirstPictures {
public:
    // Starts decoding the files, in order, on a thread of its own.
    explicit FirstPictures(std::vector<std::string> files);
    // Waits for the thread if it still runs.
    ~FirstPictures();
    FirstPictures(const FirstPictures&) = delete;
    FirstPictures& operator=(const FirstPictures&) = delete;

    // Waits for the decoding and makes a texture of each decoded picture that the driver does not
    // have yet, with the driver's texture creation flags as they are now. Once only.
    void makeTextures(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files);

private:
    std::future<std::vector<DecodedPicture>> decoding;
};

} // namespace vc
