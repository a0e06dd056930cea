// The asset configuration text and the bundle-name rules applied to whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/resources/AssetConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The last line doubles as an asset path to name.
    size_t split = input.rfind('\n');
    std::string_view text = split == std::string_view::npos ? input : input.substr(0, split);
    std::string_view path = split == std::string_view::npos ? "" : input.substr(split + 1);
    host::AssetConfig::Map config;
    try {
        config = host::AssetConfig::Parse(text, "fuzz");
    } catch (const std::runtime_error&) {
        return 0;
    }
    // What the parser accepted, the pack step writes back; it must read the same again.
    if (host::AssetConfig::Parse(host::AssetConfig::Format(config), "round trip") != config)
        __builtin_trap();
    try {
        host::AssetConfig::BundleName(config, path, ".u3dres");
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
