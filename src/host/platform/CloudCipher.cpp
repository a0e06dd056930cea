#include "host/platform/CloudCipher.h"

#include <vector>

#include "host/util/Tea.h"
#include "host/util/Util.h"

namespace host {
namespace {

// The length of the UTF-8 sequence that starts with `lead`, 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::string CloudCipher::ToAscii(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t n = SequenceLength(c);
        size_t taken = 1;
        while (taken < n && i + taken < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[i + taken])))
            ++taken;
        out += '?';
        i += taken == n ? n : 1;
    }
    return out;
}

std::string CloudCipher::Encipher(const std::string& data, const std::string& key) {
    Tea tea;
    tea.SetKey(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    std::string ascii = ToAscii(data);
    std::vector<uint8_t> bytes(ascii.begin(), ascii.end());
    return Util::HEX(tea.Encode(bytes, 0, static_cast<int>(bytes.size())));
}

std::string CloudCipher::Sign(const std::string& data, const std::string& secret) {
    return Util::HEX(Util::SHA1(data, secret));
}

std::string CloudCipher::Query(const std::string& data, const std::string& key,
                               const std::string& secret) {
    return "data=" + Encipher(data, key) + "&sign=" + Sign(data, secret);
}

}  // namespace host
