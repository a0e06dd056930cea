#pragma once

#include <cctype>
#include <string>

namespace engine {

// "wav" from "wav", ".wav" or ".WAV": payload kinds are told apart by the extension however the
// caller spells it.
inline std::string NormalisedExtension(const std::string& extension) {
    std::string out = extension.starts_with('.') ? extension.substr(1) : extension;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The extension of an entry name, without the dot; empty when there is none.
inline std::string ExtensionOf(const std::string& entry) {
    size_t slash = entry.rfind('/');
    size_t dot = entry.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return NormalisedExtension(entry.substr(dot));
}

}  // namespace engine
