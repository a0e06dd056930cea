/*
 * Writes interleaved stereo float samples to a WAV file. The constructor puts out a header with
 * empty size fields, Write appends samples and counts frames, and WriteSizes goes back to patch
 * the sizes from that count, at opening and again on closing.
 */
#include "engine/media/WavWriter.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Lowest byte first, as WAV requires, whatever the machine's own order: 0x00010203 becomes 03 02
// 01 00.
void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr int kHeader = 44;
constexpr int kFrameBytes = 2 * sizeof(float);

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int rate) {
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_)
        throw std::runtime_error(file.string() +
                                 ": cannot write the sound capture: " + std::strerror(errno));
    uint8_t h[kHeader] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 3);  // IEEE float
    Put16(h + 22, 2);
    Put32(h + 24, static_cast<uint32_t>(rate));
    Put32(h + 28, static_cast<uint32_t>(rate * kFrameBytes));
    Put16(h + 32, kFrameBytes);
    Put16(h + 34, 32);
    std::memcpy(h + 36, "data", 4);
    std::fwrite(h, 1, kHeader, file_);
    WriteSizes();
}

WavWriter::~WavWriter() {
    WriteSizes();
    std::fclose(file_);
}

void WavWriter::Write(std::span<const float> stereo) {
    std::fwrite(stereo.data(), sizeof(float), stereo.size(), file_);
    frames_ += static_cast<int64_t>(stereo.size() / 2);
}

void WavWriter::WriteSizes() {
    auto data = static_cast<uint32_t>(frames_ * kFrameBytes);
    uint8_t riff[4], chunk[4];
    // The RIFF size leaves out its own first 8 bytes: 100 frames make 800 data bytes and 836 here.
    Put32(riff, data + kHeader - 8);
    Put32(chunk, data);
    long end = std::ftell(file_);
    std::fseek(file_, 4, SEEK_SET);
    std::fwrite(riff, 1, 4, file_);
    std::fseek(file_, 40, SEEK_SET);
    std::fwrite(chunk, 1, 4, file_);
    // Returns to the end so that later samples append.
    std::fseek(file_, end, SEEK_SET);
    std::fflush(file_);
}

}  // namespace engine
