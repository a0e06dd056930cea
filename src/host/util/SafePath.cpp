/*
 * Judges an outside name by its text alone, without touching the file system. Refusal runs the
 * checks in turn and returns the first reason found; IsSafeRelative accepts exactly when that
 * reason is empty, so the two cannot disagree.
 */
#include "host/util/SafePath.h"

namespace host {

namespace {

// Compares whole segments: "a/.." splits into "a" and ".." and is caught, while "a..b" is one
// segment and passes.
bool HasDotDotSegment(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// A drive letter is absolute on the platforms whose archives write backslashes.
bool HasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

std::string SafePath::Refusal(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
    if (name[0] == '/' || name[0] == '\\' || HasDrive(name)) return "the name is absolute";
    if (HasDotDotSegment(name)) return "the name climbs out through \"..\"";
    return {};
}

std::string SafePath::Printable(std::string_view name) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // bytes; a newline becomes \x0a.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

bool SafePath::IsSafeRelative(std::string_view name) {
    return Refusal(name).empty();
}

}  // namespace host
