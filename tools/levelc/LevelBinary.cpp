/*
 * Turns a list of entries into the bytes of a level file and back. Multi-byte values are built and
 * taken apart by shifts, so the byte order does not depend on the host. Decoding compares the size
 * with the announced count before it reads an entry, because the read helpers do no bounds checks.
 */
#include "LevelBinary.h"

#include <cstdint>
#include <cstring>

namespace levelc {
namespace {

const std::string signature = "EEE";
// Four bytes each for x and mark and one for kind. sizeof(Entry) cannot stand in for it, since
// padding usually makes that 12.
constexpr std::size_t entrySize = 9;

void appendU32(std::string& out, std::uint32_t bits) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

void appendFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, bits);
}

std::uint32_t readU32(const std::string& bytes, std::size_t at) {
    std::uint32_t bits = 0;
    // Without the unsigned cast, a byte such as 0xFF could be sign-extended and overwrite the
    // bytes already gathered.
    for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    return bits;
}

float readFloat(const std::string& bytes, std::size_t at) {
    const std::uint32_t bits = readU32(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::string encodeLevel(const Entries& entries) {
    std::string out = signature;
    appendU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        appendFloat(out, entry.x);
        appendFloat(out, entry.mark);
        out.push_back(static_cast<char>(entry.kind));
    }
    return out;
}

DecodeResult decodeLevel(const std::string& bytes) {
    DecodeResult result;
    const std::size_t header = signature.size() + 4;
    if (bytes.size() < header || bytes.compare(0, signature.size(), signature) != 0) {
        result.error = "not a level file (it does not start with \"EEE\" and an entry count)";
        return result;
    }
    const auto announced = static_cast<std::int32_t>(readU32(bytes, signature.size()));
    const std::size_t held = (bytes.size() - header) / entrySize;
    // The division drops a partial entry, so the remainder is tested too: 25 bytes after the
    // header make held 2 with 7 left over, and an announced 2 is still refused. A count of 0 with
    // nothing after it decodes to an empty list.
    if (announced < 0 || static_cast<std::size_t>(announced) != held || (bytes.size() - header) % entrySize != 0) {
        result.error = "the file announces " + std::to_string(announced) + " entries but holds " +
                       std::to_string(bytes.size() - header) + " bytes of entries";
        return result;
    }
    for (std::size_t i = 0; i < held; ++i) {
        const std::size_t at = header + i * entrySize;
        result.entries.push_back(Entry{readFloat(bytes, at), readFloat(bytes, at + 4),
                                       static_cast<std::int8_t>(bytes[at + 8])});
    }
    result.ok = true;
    return result;
}

} // namespace levelc
