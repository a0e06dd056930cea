// Payloads arrive inside downloaded bundles: images, audio and video headers, materials and
// sprite rectangles must each give an asset or an error naming the source, never a crash.
// The first byte picks the reader, the rest is its input.
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/VideoClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        switch (data[0] % 8) {
            case 0:
                engine::Texture2D::Probe(bytes, "fuzz.png");
                break;
            case 1:
                engine::Texture2D::Decode(bytes, "fuzz.png");
                break;
            case 2:
                engine::AudioClip::Probe(bytes, "wav", "fuzz.wav");
                break;
            case 3:
                engine::AudioClip::Probe(bytes, "ogg", "fuzz.ogg");
                break;
            case 4:
                engine::AudioClip::Probe(bytes, "mp3", "fuzz.mp3");
                break;
            case 5:
                engine::VideoClip::Probe(bytes, "mp4", "fuzz.mp4");
                break;
            case 6:
                engine::Material::Parse(text, "fuzz.mat",
                                        [](const std::string&) { return nullptr; });
                break;
            case 7: {
                auto meta = nlohmann::ordered_json::parse(text, nullptr, false);
                if (meta.is_discarded()) break;
                auto texture = std::make_shared<engine::Texture2D>(
                    4, 4, std::vector<uint8_t>(4 * 4 * 4, 0xff));
                engine::Sprite::FromMeta(texture, meta, "fuzz sprite");
                break;
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
