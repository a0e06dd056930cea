// Recorded pointer sessions as a user sends them with a report (gamehost run --input FILE).
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/ui/InputScript.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto script = engine::InputScript::Parse(text, "fuzz.txt");
        int last = 1;
        for (const auto& e : script.Events()) {
            Check(e.frame >= last);
            last = e.frame;
        }
    } catch (const std::runtime_error& e) {
        Check(std::string(e.what()).rfind("fuzz.txt:", 0) == 0);
    }
    return 0;
}
