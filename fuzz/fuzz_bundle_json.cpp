// bundle.json arrives inside downloaded bundles: any text must give the records or an error
// naming the bundle, never a crash. Records that parse must also survive being written back:
// what the writer makes of them parses again to the same table.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"

namespace {

// Entries whose name starts with "missing" are absent, so both answers get exercised.
bool HasEntry(std::string_view entry) {
    return !entry.starts_with("missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::BundleAssetRecord> records;
    try {
        records = engine::AssetBundle::ParseTableOfContents(text, "fuzz.u3dres", HasEntry);
    } catch (const std::exception&) {
        return 0;
    }
    std::string written = engine::BundleWriter::TableOfContents(records);
    auto again = engine::AssetBundle::ParseTableOfContents(written, "fuzz.u3dres", HasEntry);
    if (engine::BundleWriter::TableOfContents(again) != written) __builtin_trap();
    return 0;
}
