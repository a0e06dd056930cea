/*
 * Lowercases ASCII and splits text at a separator; Split copies the views that SplitView finds.
 */
#include "engine/core/Text.h"

namespace engine {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::vector<std::string_view> SplitView(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // The last piece has no separator after it, so npos serves as its length and takes the
        // rest. For "a," start equals the text size, which substr accepts, giving an empty piece.
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (std::string_view piece : SplitView(text, separator)) pieces.emplace_back(piece);
    return pieces;
}

}  // namespace engine
