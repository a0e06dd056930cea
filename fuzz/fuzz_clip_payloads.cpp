// Clip payloads arrive inside downloaded bundles and are decoded in full when they first play,
// streamed while music plays, and demuxed on the video thread: each must give sound, pictures
// or an error naming the source, never a crash. The first byte picks the road, the rest is the
// payload.
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/media/AudioDecoder.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/Voice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto payload = std::make_shared<const std::vector<uint8_t>>(data + 1, data + size);
    try {
        switch (data[0] % 3) {
            case 0:
                engine::AudioDecoder::DecodeAll(payload, "fuzz clip");
                break;
            case 1: {
                // A looping stream, as music plays: several passes through its end.
                engine::Voice voice(std::make_unique<engine::AudioDecoder>(payload, "fuzz stream"),
                                    0);
                voice.loop = true;
                voice.pitch = 1.7f;
                std::vector<float> block(2 * 4096);
                for (int i = 0; i < 8 && !voice.Finished(); ++i)
                    voice.MixInto(block.data(), 4096, 48000);
                break;
            }
            case 2: {
                engine::VideoDecoder video(payload, "fuzz movie");
                for (double t = 0; t < 2 && !video.Ended(); t += 0.1) video.Take(t);
                break;
            }
        }
    } catch (const std::exception&) {
        // Refusing a payload with a message is the expected outcome for most inputs.
    }
    return 0;
}
