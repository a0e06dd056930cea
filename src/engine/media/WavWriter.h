#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace engine {

// A float stereo WAV file written block by block; the sizes in its header are filled in when
// it closes, so a file cut short by a crash still opens with its data up to there.
class WavWriter {
public:
    // Throws std::runtime_error naming the file when it cannot be created.
    WavWriter(const std::filesystem::path& file, int rate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Write(std::span<const float> stereo);
    int64_t frames() const { return frames_; }

private:
    void WriteSizes();

    std::FILE* file_ = nullptr;
    int64_t frames_ = 0;
};

}  // namespace engine
