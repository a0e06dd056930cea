#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ASCII only: names, keys and extensions are compared byte for byte whatever the locale.
std::string Lower(std::string_view text);

// Every piece between separators, empty ones included, so "a||b" gives three pieces and ""
// gives one empty piece.
std::vector<std::string> Split(std::string_view text, char separator);
// The same pieces as views into text, for parsers that keep nothing.
std::vector<std::string_view> SplitView(std::string_view text, char separator);

}  // namespace engine
