/*
 * Turns float audio into complete WAV or MP3 files in memory. Both encoders bring samples to 16
 * bits through toPcm. The WAV is written field by field behind a 44-byte header. The MP3 goes
 * through LAME, whose info frame is put over the start of the stream once encoding is finished;
 * for a loop with context, the trim values in that frame are then raised so that players drop the
 * extra audio.
 */
#include "AudioFiles.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace audiogen {

namespace {

std::int16_t toPcm(float value) {
    const float scaled = std::round(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::int16_t>(scaled);
}

// Low byte first, as RIFF requires: 0x1234 is stored as 34 12.
void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The frames of context around a loop. The LAME info frame holds delay and padding in 12 bits
// each, so encoder delay plus context must stay below 4096.
constexpr int loopContextFrames = 2048;

// CRC-16 (polynomial 0x8005, reflected) as the info frame's own checksum uses it.
std::uint16_t crc16(const std::uint8_t* data, std::size_t length) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Bits are taken lowest first, which is why the shift goes right and the polynomial
        // appears bit-reversed as 0xa001.
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xa001) : crc >> 1;
    }
    return crc;
}

// Rewrites delay and padding in the LAME info frame at the start of the stream.
void setGaplessTrim(std::vector<std::uint8_t>& mp3, std::size_t frameSize, int delay, int padding) {
    std::size_t tag = 0;
    // The tag sits behind the frame header and side information, whose length depends on the
    // format, so it is searched for. LAME writes "Info" for constant and "Xing" for variable bit
    // rate.
    for (std::size_t i = 0; i + 4 < frameSize; ++i)
        if ((mp3[i] == 'I' && mp3[i + 1] == 'n' && mp3[i + 2] == 'f' && mp3[i + 3] == 'o') ||
            (mp3[i] == 'X' && mp3[i + 1] == 'i' && mp3[i + 2] == 'n' && mp3[i + 3] == 'g')) {
            tag = i;
            break;
        }
    // Xing header (4 + 4 flags + 4 frames + 4 bytes + 100 toc + 4 quality), then the LAME
    // extension: 9 version, 1 revision, 1 lowpass, 8 replay gain, 1 flags, 1 bitrate, then
    // the 3 bytes of delay and padding.
    const std::size_t delayAt = tag + 120 + 21;
    // A frame begins with its header, so offset 0 can only mean that no tag was found. The L is
    // the first letter of the encoder's name in the extension.
    if (tag == 0 || delayAt + 3 > frameSize || mp3[tag + 120] != 'L')
        throw std::runtime_error("mp3 info frame not found");
    if (delay < 0 || delay > 4095 || padding < 0 || padding > 4095) throw std::runtime_error("mp3 trim out of range");
    // Two 12-bit numbers share three bytes: delay 2624 (0xA40) and padding 3000 (0xBB8) become A4
    // 0B B8.
    mp3[delayAt] = static_cast<std::uint8_t>(delay >> 4);
    mp3[delayAt + 1] = static_cast<std::uint8_t>(((delay & 0xf) << 4) | (padding >> 8));
    mp3[delayAt + 2] = static_cast<std::uint8_t>(padding & 0xff);
    // The info frame's checksum covers everything before it.
    const std::size_t crcAt = tag + 120 + 34;
    // Computed after the trim bytes are changed, since they are part of the sum, and stored high
    // byte first, unlike the WAV fields.
    const std::uint16_t crc = crc16(mp3.data(), crcAt);
    mp3[crcAt] = static_cast<std::uint8_t>(crc >> 8);
    mp3[crcAt + 1] = static_cast<std::uint8_t>(crc & 0xff);
}

} // namespace

std::vector<std::uint8_t> encodeWav(const Stereo& audio, bool stereo) {
    const unsigned channels = stereo ? 2 : 1;
    const auto frames = static_cast<std::uint32_t>(audio.frames());
    const std::uint32_t dataBytes = frames * channels * 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
    // The format chunk is 16 bytes long: type 1 for plain PCM, channels, sample rate, bytes per
    // second, bytes per frame and bits per sample. Stereo has 4 bytes per frame.
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, sampleRate);
    put32(out, sampleRate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    put32(out, dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        put16(out, static_cast<std::uint16_t>(toPcm(audio.left[i])));
        if (stereo) put16(out, static_cast<std::uint16_t>(toPcm(audio.right[i])));
    }
    return out;
}

std::vector<std::uint8_t> encodeMp3(const Stereo& audio, int kilobitsPerSecond, bool loopContext) {
    const std::size_t frames = audio.frames();
    // Capped at the loop's own length, so that frames - context cannot go below zero. A loop of
    // 1000 frames gets 1000 on each side, and 3000 are encoded.
    const std::size_t context = loopContext ? std::min<std::size_t>(loopContextFrames, frames) : 0;
    std::vector<short> pcm;
    pcm.reserve((frames + 2 * context) * 2);
    auto append = [&](std::size_t i) {
        pcm.push_back(toPcm(audio.left[i]));
        pcm.push_back(toPcm(audio.right[i]));
    };
    for (std::size_t i = frames - context; i < frames; ++i) append(i);
    for (std::size_t i = 0; i < frames; ++i) append(i);
    for (std::size_t i = 0; i < context; ++i) append(i);
    const int inputFrames = static_cast<int>(pcm.size() / 2);

    lame_t lame = lame_init();
    if (!lame) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_brate(lame, kilobitsPerSecond);
    lame_set_quality(lame, 5);
    // This makes LAME reserve the first frame of the stream for the info frame, which is filled in
    // below.
    lame_set_bWriteVbrTag(lame, 1);
    // An ID3 tag would come first and push the reserved frame away from byte 0, where the copy
    // below expects it.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_init_params failed");
    }
    // LAME's worst case for one encode call, with further room for what the flush adds.
    std::vector<std::uint8_t> mp3(static_cast<std::size_t>(1.25 * inputFrames + 7200 + 16384));
    int written = lame_encode_buffer_interleaved(lame, pcm.data(), inputFrames, mp3.data(), static_cast<int>(mp3.size()));
    if (written >= 0)
        written += lame_encode_flush(lame, mp3.data() + written, static_cast<int>(mp3.size()) - written);
    if (written < 0) {
        lame_close(lame);
        throw std::runtime_error("mp3 encoding failed");
    }
    mp3.resize(static_cast<std::size_t>(written));
    std::vector<std::uint8_t> infoFrame(8192);
    // The frame's contents and the trim values are final only after the flush, and must be fetched
    // before the encoder is closed.
    const std::size_t infoSize = lame_get_lametag_frame(lame, infoFrame.data(), infoFrame.size());
    const int delay = lame_get_encoder_delay(lame);
    const int padding = lame_get_encoder_padding(lame);
    lame_close(lame);
    if (infoSize == 0 || infoSize > mp3.size()) throw std::runtime_error("mp3 info frame missing");
    std::copy(infoFrame.begin(), infoFrame.begin() + static_cast<std::ptrdiff_t>(infoSize), mp3.begin());
    // LAME counts the context as music, so it is added to both ends: a delay of 576 becomes 576 +
    // 2048 = 2624.
    if (context > 0)
        setGaplessTrim(mp3, infoSize, delay + static_cast<int>(context), padding + static_cast<int>(context));
    return mp3;
}

} // namespace audiogen

