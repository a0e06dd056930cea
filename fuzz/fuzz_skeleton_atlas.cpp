// Atlas files travel beside skeletons: any text must give regions inside the texture or an
// error naming the file and path.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/skeletal/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto atlas = engine::skeletal::Atlas::Parse(text, "fuzz.atlas.json");
        for (const auto& [name, r] : atlas.regions())
            if (r.u < 0 || r.u2 > 1 || r.v < 0 || r.v2 > 1) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
