// What scripts and services hand the platform layer as text: form parameters, custom-event
// parameters and account bodies on their way to the cipher.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/platform/CloudCipher.h"
#include "host/platform/TDGameSdk.h"
#include "host/platform/WebForm.h"
#include "host/util/Tea.h"

namespace {

void CheckForm(const std::string& text) {
    try {
        host::WebForm::Parse(text);
    } catch (const std::invalid_argument&) {
    }
    host::WebForm::Member(text, "product_id");
}

void CheckParameters(const std::string& text) {
    nlohmann::ordered_json parameters = host::TDGameSdk::ParseParameters(text);
    if (!parameters.is_object()) __builtin_trap();
    for (const auto& [name, value] : parameters.items())
        if (!value.is_number_integer() && !value.is_string()) __builtin_trap();
}

// The service must read back exactly the ASCII form that was enciphered.
void CheckCipher(const std::string& text) {
    if (text.empty()) return;
    static const std::string key = "0123456789abcdef";
    std::string ascii = host::CloudCipher::ToAscii(text);
    for (char c : ascii)
        if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
    std::string hex = host::CloudCipher::Encipher(text, key);
    std::vector<uint8_t> cipher;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        cipher.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    host::Tea tea;
    tea.SetKey(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    std::vector<uint8_t> plain = tea.Decode(cipher, 0, static_cast<int>(cipher.size()));
    if (std::string(plain.begin(), plain.end()) != ascii) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CheckForm(text);
    CheckParameters(text);
    CheckCipher(text);
    return 0;
}
