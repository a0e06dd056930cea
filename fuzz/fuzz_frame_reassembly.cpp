// Frames from the game server, cut into reads at places the input chooses and handed over in
// batches at places it also chooses: reassembly must give exactly the bodies a single pass
// over the whole stream gives, and keep only the tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/net/ReceiveBuffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void WholeStream(const uint8_t* data, size_t size, std::vector<Bytes>& bodies, size_t& tail) {
    size_t at = 0;
    while (size - at > 2) {
        size_t len = static_cast<size_t>(data[at] << 8 | data[at + 1]);
        if (size - at - 2 < len) break;
        bodies.emplace_back(data + at + 2, data + at + 2 + len);
        at += 2 + len;
    }
    tail = size - at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the read sizes; the rest is the stream.
    unsigned seed = data[0];
    const uint8_t* stream = data + 1;
    size_t length = size - 1;

    host::ReceiveBuffer mem;
    std::vector<Bytes> bodies;
    auto take = [&] {
        if (host::MessageBatch::Ptr batch = mem.Take())
            for (size_t i = 0; i < batch->Count(); ++i) {
                std::span<const uint8_t> body = batch->Body(i);
                if (body.data() + body.size() > batch->bytes.data() + batch->bytes.size())
                    std::abort();
                bodies.emplace_back(body.begin(), body.end());
            }
    };
    size_t at = 0;
    while (at < length) {
        seed = seed * 1103515245u + 12345u;
        size_t read = 1 + (seed >> 16) % 9000;
        size_t n = read < length - at ? read : length - at;
        mem.Write(stream + at, n);
        if (seed & 0x100) take();
        at += n;
        if (mem.Held().size() > 2 + 0xFFFF) std::abort();
    }
    take();

    std::vector<Bytes> expected;
    size_t tail = 0;
    WholeStream(stream, length, expected, tail);
    if (bodies != expected || mem.Held().size() != tail) std::abort();
    return 0;
}
