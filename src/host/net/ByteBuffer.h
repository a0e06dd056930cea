#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "host/net/MemoryStream.h"

namespace host {

// A message body being built (write mode, made without data) or taken apart (read mode, made
// over received bytes); the mode is fixed at construction. Integers are little-endian,
// floating-point values big-endian, strings carry a 16-bit little-endian byte count.
//
// Every misuse is an error naming the operation: reading past the end, a string or length
// that does not fit 16 bits, the wrong mode, or any use after Close.
class ByteBuffer : public engine::Object {
    GH_TYPE_BODY(ByteBuffer)

public:
    ByteBuffer();
    explicit ByteBuffer(std::vector<uint8_t> data);

    bool IsReadMode() const { return readMode_; }
    bool IsClosed() const { return !stream; }

    void WriteByte(int v);
    void WriteShort(int v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& v);
    void WriteBytes(const std::vector<uint8_t>& v);
    void WriteBuffer(const std::string& s);

    int ReadByte();
    int ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();
    std::string ReadBuffer();
    // ReadBytes without the copy: the view lives as long as the buffer stays open.
    std::span<const uint8_t> ReadRemaining();

    std::vector<uint8_t> ToBytes();
    void Flush();
    void Close();

    // Held in place: one allocation fewer for every received message.
    std::optional<MemoryStream> stream;

private:
    MemoryStream& Writable(const char* op);
    MemoryStream& Readable(const char* op, size_t need);
    MemoryStream& Open(const char* op);
    template <class T>
    void WriteLittle(const char* op, T v);
    template <class T>
    T ReadLittle(const char* op);
    template <class T>
    void WriteBig(const char* op, T v);
    template <class T>
    T ReadBig(const char* op);

    bool readMode_;
};

}  // namespace host
