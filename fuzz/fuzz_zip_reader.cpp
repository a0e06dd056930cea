// Archives come from the package and, later, from the resource server: any bytes must give a
// clean error or readable entries, never a crash or a read past a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "engine/io/ZipReader.h"

namespace {

const std::string& ScratchFile() {
    static const std::string path = "/tmp/gh-fuzz-zip-" + std::to_string(::getpid()) + ".zip";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto zip = engine::ZipReader::Open(ScratchFile());
        for (const auto& entry : zip->Entries()) {
            if (entry.isDirectory) continue;
            try {
                // A hostile size field must not turn into a huge allocation; cap what we ask.
                if (entry.size > (64u << 20)) continue;
                zip->Read(entry);
                zip->Find(entry.name);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
