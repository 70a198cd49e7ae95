/*
 * Decodes pictures with vc::decodePicture and compares the result, byte for byte, with what the
 * engine's own loaders give on the null driver. Files it must refuse are written to a temporary
 * directory, and the caller's picture has to come back unchanged. The last test hands paths to
 * FirstPictures and then asks the driver for the same texture, using the texture count to tell a
 * found texture from a newly loaded one.
 */
#include "TempDir.h"

#include "shell/FirstPictures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The engine on the NULL driver: its own loaders are the reference.
class FirstPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        driver = device->getVideoDriver();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so device may still be
        // null here.
        if (device) device->drop();
    }

    // Whether ours and the engine's decoding of a file agree to the byte, once the engine's image
    // is what its texture makes of it: an A8R8G8B8 copy.
    void expectAsTheEngineDecodes(const std::string& file, const vc::DecodedPicture& ours) {
        irr::video::IImage* loaded = driver->createImageFromFile(file.c_str());
        ASSERT_NE(loaded, nullptr) << file;
        // Both images come from create calls, so each is dropped here once. copyTo does the colour
        // conversion, so a JPEG without alpha is compared in the same format as a PNG with it.
        irr::video::IImage* engine = driver->createImage(irr::video::ECF_A8R8G8B8, loaded->getDimension());
        loaded->copyTo(engine);
        loaded->drop();
        EXPECT_EQ(ours.format, engine->getColorFormat());
        EXPECT_EQ(ours.size, engine->getDimension());
        const std::size_t bytes = engine->getImageDataSizeInBytes();
        // Fatal on purpose: the memcmp below reads this many bytes from both buffers and would run
        // past the shorter one.
        ASSERT_EQ(ours.pixels.size(), bytes);
        // Padding at the end of a row would make memcmp compare bytes that are not pixels.
        EXPECT_EQ(engine->getPitch() * engine->getDimension().Height, bytes) << "rows without padding";
        EXPECT_EQ(std::memcmp(ours.pixels.data(), engine->lock(), bytes), 0) << file;
        engine->unlock();
        engine->drop();
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
};

TEST_F(FirstPicturesTest, EveryPictureOfTheGameDecodesAsTheEngineDecodesIt) {
    int decoded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VELMOR_GAME_DIR "/resources")) {
        const std::string file = entry.path().string();
        std::string extension = entry.path().extension().string();
        // tolower is only defined for unsigned char values and EOF, hence the inner cast. Lowering
        // the case lets ".PNG" count as ".png".
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".png" && extension != ".jpg") continue;
        SCOPED_TRACE(file);
        vc::DecodedPicture ours;
        // Our own tools write only kinds of picture the fast decoder takes.
        ASSERT_TRUE(vc::decodePicture(file, ours));
        EXPECT_EQ(ours.file, file);
        expectAsTheEngineDecodes(file, ours);
        ++decoded;
    }
    // Without this a directory with no pictures in it would pass.
    EXPECT_GT(decoded, 0);
}

TEST_F(FirstPicturesTest, WhatItCannotReadIsLeftToTheEngine) {
    vctest::TempDir dir;
    const std::string png = VELMOR_GAME_DIR "/resources/menu02.png";
    const std::string whole = vctest::readFileBytes(png);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first 8 bytes of a PNG are only its signature. The last case holds a complete PNG under
    // another extension, so there the name alone brings the refusal.
    const Case cases[] = {
        {"empty.png", ""},
        {"cut.png", whole.substr(0, whole.size() / 2)},
        {"header-only.png", whole.substr(0, 8)},
        {"not-a-picture.jpg", "plain text"},
        {"cut.jpg", vctest::readFileBytes(VELMOR_GAME_DIR "/resources/corvane_logo.jpg").substr(0, 300)},
        {"picture.bmp", whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vctest::writeFileBytes(dir.file(c.name), c.bytes);
        vc::DecodedPicture picture;
        // A marker value: a failed decode must leave the file name as it was and add no pixels.
        picture.file = "untouched";
        EXPECT_FALSE(vc::decodePicture(dir.file(c.name), picture));
        EXPECT_EQ(picture.file, "untouched");
        EXPECT_TRUE(picture.pixels.empty());
    }
    vc::DecodedPicture picture;
    EXPECT_FALSE(vc::decodePicture(dir.file("missing.png"), picture));
}

TEST_F(FirstPicturesTest, TheTexturesAreTheOnesTheEngineWouldLoad) {
    const std::string logo = VELMOR_GAME_DIR "/resources/corvane_logo.jpg";
    const std::string missing = VELMOR_GAME_DIR "/resources/no-such-picture.png";
    // Counts are compared with this start value, so textures the driver already holds do not
    // matter.
    const irr::u32 before = driver->getTextureCount();
    vc::FirstPictures pictures({logo, missing});
    pictures.makeTextures(driver, device->getFileSystem());
    // Two paths went in and one texture came out: the missing picture adds none.
    EXPECT_EQ(driver->getTextureCount(), before + 1);
    irr::video::ITexture* made = driver->getTexture(logo.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(driver->getTextureCount(), before + 1) << "found, not loaded again";
    EXPECT_EQ(made->getName().getPath(), device->getFileSystem()->getAbsolutePath(logo.c_str()));
    // A second call has nothing left to make.
    pictures.makeTextures(driver, device->getFileSystem());
    EXPECT_EQ(driver->getTextureCount(), before + 1);
}

} // namespace
