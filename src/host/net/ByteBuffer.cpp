#include "host/net/ByteBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace host {

GH_TYPE(ByteBuffer, "ByteBuffer") {
    t.Base<engine::Object>().Creatable();
    t.Constructor<std::vector<uint8_t>>();
    t.Method("Close", &ByteBuffer::Close);
    t.Method("WriteByte", &ByteBuffer::WriteByte);
    t.Method("WriteInt", &ByteBuffer::WriteInt);
    t.Method("WriteShort", &ByteBuffer::WriteShort);
    t.Method("WriteLong", &ByteBuffer::WriteLong);
    t.Method("WriteFloat", &ByteBuffer::WriteFloat);
    t.Method("WriteDouble", &ByteBuffer::WriteDouble);
    t.Method("WriteString", &ByteBuffer::WriteString);
    t.Method("WriteBytes", &ByteBuffer::WriteBytes);
    t.Method("WriteBuffer", &ByteBuffer::WriteBuffer);
    t.Method("ReadByte", &ByteBuffer::ReadByte);
    t.Method("ReadInt", &ByteBuffer::ReadInt);
    t.Method("ReadShort", &ByteBuffer::ReadShort);
    t.Method("ReadLong", &ByteBuffer::ReadLong);
    t.Method("ReadFloat", &ByteBuffer::ReadFloat);
    t.Method("ReadDouble", &ByteBuffer::ReadDouble);
    t.Method("ReadString", &ByteBuffer::ReadString);
    t.Method("ReadBytes", &ByteBuffer::ReadBytes);
    t.Method("ReadBuffer", &ByteBuffer::ReadBuffer);
    t.Method("ToBytes", &ByteBuffer::ToBytes);
    t.Method("Flush", &ByteBuffer::Flush);
}

namespace {

// Beyond this a 16-bit count cannot say how many bytes follow.
constexpr size_t kMaxCount = 0xFFFF;

std::runtime_error Misuse(const char* op, const std::string& what) {
    return std::runtime_error(std::string("ByteBuffer.") + op + ": " + what);
}

template <class T>
T Swapped(T v) {
    auto bytes = std::bit_cast<std::array<uint8_t, sizeof(T)>>(v);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

template <class T>
T ToLittle(T v) {
    return std::endian::native == std::endian::little ? v : Swapped(v);
}

template <class T>
T ToBig(T v) {
    return std::endian::native == std::endian::big ? v : Swapped(v);
}

}  // namespace

ByteBuffer::ByteBuffer() : stream(std::in_place), readMode_(false) {}

ByteBuffer::ByteBuffer(std::vector<uint8_t> data)
    : stream(std::in_place, std::move(data)), readMode_(true) {}

MemoryStream& ByteBuffer::Open(const char* op) {
    if (!stream) throw Misuse(op, "the buffer is closed");
    return *stream;
}

MemoryStream& ByteBuffer::Writable(const char* op) {
    MemoryStream& s = Open(op);
    if (readMode_) throw Misuse(op, "the buffer was made over received bytes and is read-only");
    return s;
}

MemoryStream& ByteBuffer::Readable(const char* op, size_t need) {
    MemoryStream& s = Open(op);
    if (!readMode_) throw Misuse(op, "the buffer was made for writing and cannot be read");
    if (s.Remaining() < need)
        throw Misuse(op, "needs " + std::to_string(need) + " bytes but " +
                             std::to_string(s.Remaining()) + " remain");
    return s;
}

template <class T>
void ByteBuffer::WriteLittle(const char* op, T v) {
    T wire = ToLittle(v);
    Writable(op).Write(&wire, sizeof wire);
}

template <class T>
T ByteBuffer::ReadLittle(const char* op) {
    T wire;
    Readable(op, sizeof wire).Read(&wire, sizeof wire);
    return ToLittle(wire);
}

template <class T>
void ByteBuffer::WriteBig(const char* op, T v) {
    T wire = ToBig(v);
    Writable(op).Write(&wire, sizeof wire);
}

template <class T>
T ByteBuffer::ReadBig(const char* op) {
    T wire;
    Readable(op, sizeof wire).Read(&wire, sizeof wire);
    return ToBig(wire);
}

// A byte or a short takes signed and unsigned values alike; beyond both it would be cut.
void ByteBuffer::WriteByte(int v) {
    if (v < -128 || v > 255) throw Misuse("WriteByte", std::to_string(v) + " does not fit in 8 bits");
    WriteLittle("WriteByte", static_cast<uint8_t>(v));
}
void ByteBuffer::WriteShort(int v) {
    if (v < -32768 || v > 65535)
        throw Misuse("WriteShort", std::to_string(v) + " does not fit in 16 bits");
    WriteLittle("WriteShort", static_cast<uint16_t>(v));
}
void ByteBuffer::WriteInt(int32_t v) {
    WriteLittle("WriteInt", v);
}
void ByteBuffer::WriteLong(int64_t v) {
    WriteLittle("WriteLong", v);
}
void ByteBuffer::WriteFloat(float v) {
    WriteBig("WriteFloat", v);
}
void ByteBuffer::WriteDouble(double v) {
    WriteBig("WriteDouble", v);
}

void ByteBuffer::WriteString(const std::string& v) {
    if (v.size() > kMaxCount)
        throw Misuse("WriteString", "the text is " + std::to_string(v.size()) +
                                        " bytes of UTF-8, more than the 65535 a string can carry");
    MemoryStream& s = Writable("WriteString");
    uint16_t count = ToLittle(static_cast<uint16_t>(v.size()));
    s.Write(&count, sizeof count);
    s.Write(v.data(), v.size());
}

void ByteBuffer::WriteBytes(const std::vector<uint8_t>& v) {
    Writable("WriteBytes").Write(v.data(), v.size());
}

void ByteBuffer::WriteBuffer(const std::string& s) {
    Writable("WriteBuffer").Write(s.data(), s.size());
}

int ByteBuffer::ReadByte() {
    return ReadLittle<uint8_t>("ReadByte");
}
int ByteBuffer::ReadShort() {
    return ReadLittle<uint16_t>("ReadShort");
}
int32_t ByteBuffer::ReadInt() {
    return ReadLittle<int32_t>("ReadInt");
}
int64_t ByteBuffer::ReadLong() {
    return ReadLittle<int64_t>("ReadLong");
}
float ByteBuffer::ReadFloat() {
    return ReadBig<float>("ReadFloat");
}
double ByteBuffer::ReadDouble() {
    return ReadBig<double>("ReadDouble");
}

std::string ByteBuffer::ReadString() {
    // The count and the text are checked as one read, so a short text consumes nothing.
    MemoryStream& s = Readable("ReadString", sizeof(uint16_t));
    size_t start = s.Position();
    uint16_t count;
    s.Read(&count, sizeof count);
    count = ToLittle(count);
    if (s.Remaining() < count) {
        size_t left = s.Remaining();
        s.Seek(start);
        throw Misuse("ReadString", "the count says " + std::to_string(count) + " bytes but " +
                                       std::to_string(left) + " remain");
    }
    std::string out(count, '\0');
    s.Read(out.data(), count);
    return out;
}

std::span<const uint8_t> ByteBuffer::ReadRemaining() {
    MemoryStream& s = Readable("ReadBytes", 0);
    std::span<const uint8_t> rest(s.Data() + s.Position(), s.Remaining());
    s.Seek(s.Length());
    return rest;
}

std::vector<uint8_t> ByteBuffer::ReadBytes() {
    std::span<const uint8_t> rest = ReadRemaining();
    return {rest.begin(), rest.end()};
}

std::string ByteBuffer::ReadBuffer() {
    MemoryStream& s = Readable("ReadBuffer", 0);
    std::string out(reinterpret_cast<const char*>(s.Data() + s.Position()), s.Remaining());
    s.Seek(s.Length());
    return out;
}

std::vector<uint8_t> ByteBuffer::ToBytes() {
    return Open("ToBytes").Bytes();
}

void ByteBuffer::Flush() {
    Open("Flush");
}

void ByteBuffer::Close() {
    stream.reset();
}

}  // namespace host
