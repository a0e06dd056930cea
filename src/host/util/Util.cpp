/*
 * Gives host code and scripts one set of static helpers, mostly thin layers over the engine and
 * the standard library. The number conversions share the private helpers at the top: values are
 * rounded half to even and then range-checked, and texts are trimmed and must be used up to their
 * last character. Bad numbers and failing file reads throw, while node lookups answer a null node
 * with null. No state is kept here between calls; LogFile relies on the size of the file on disk.
 */
#include "host/media/MovieOverlay.h"
#include "host/util/Util.h"

#include <cerrno>
#include <cfenv>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Utf16.h"
#include "engine/io/Device.h"
#include "engine/lua/LuaClient.h"
#include "host/core/GameConst.h"
#include "host/ui/UIDebug.h"

namespace host {
namespace {

constexpr uintmax_t kLogFileLimit = 2097152;  // 2 MiB
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t a = s.find_first_not_of(ws);
    // A text of nothing but white space would otherwise reach substr with npos, which throws.
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// Round to nearest with halves to the even neighbour, whatever the caller's rounding mode.
double RoundHalfEven(double v) {
    int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // nearbyint follows the rounding mode in force, so the mode is set just before and restored
    // after: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(v);
    std::fesetround(saved);
    return r;
}

template <class I>
I RoundedInteger(double value, const char* op) {
    // NaN has to be caught first, as it compares false with both limits below and would reach the
    // cast.
    if (std::isnan(value)) throw std::invalid_argument(std::string(op) + ": NaN is not a number");
    double r = RoundHalfEven(value);
    // The upper limit is written as minus the minimum, which is a power of two and exact as a
    // double; the 64-bit maximum would itself round up to 2^63. The test looks at the rounded
    // value: for 32 bits 2147483647.4 fits, while 2147483647.5 rounds to 2147483648 and is
    // refused. Infinities fail here too.
    if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
        r >= -static_cast<double>(std::numeric_limits<I>::min()))
        throw std::out_of_range(std::string(op) + ": " + std::to_string(value) +
                                " is out of range");
    return static_cast<I>(r);
}

template <class I>
I ParsedInteger(std::string_view text, const char* op) {
    std::string_view t = Trim(text);
    // from_chars takes a leading minus but no plus, so "+5" needs its sign removed.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    I value{};
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range(std::string(op) + ": \"" + std::string(text) +
                                "\" is out of range");
    // The end must be the end of the text: "12a" and "1.5" both stop early and are refused.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw std::invalid_argument(std::string(op) + ": \"" + std::string(text) +
                                    "\" is not a decimal integer");
    return value;
}

}  // namespace

// --- logging ---------------------------------------------------------------------------------

void Util::Log(const std::string& str) {
    if (GameConst::LogState) engine::Log::Info(str);
}

// Does not look at GameConst::LogState, so warnings and errors are passed on even while Log is
// silent.
void Util::LogWarning(const std::string& str) {
    engine::Log::Warning(str);
}
void Util::LogError(const std::string& str) {
    engine::Log::Error(str);
}

void Util::LogUI(const std::string& str) {
    UIDebug::Log(str);
}

void Util::LogFile(const std::string& str) {
    std::filesystem::path file =
        std::filesystem::path(engine::Device::PersistentDataPath()) / "log.txt";
    std::error_code ec;
    uintmax_t size = std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    // A failed file_size returns the largest uintmax_t, which would select truncation below; 0
    // keeps appending to whatever is there.
    if (ec) size = 0;
    // The size is taken before the write, so a line may carry the file past the limit; the next
    // call then empties it first.
    auto mode = size < kLogFileLimit ? std::ios::app : std::ios::trunc;
    std::ofstream out(file, std::ios::binary | std::ios::out | mode);
    if (!out) {
        engine::Log::Warning("cannot write the log file " + file.string());
        return;
    }
    out << str << '\n';
}

// --- time and numbers ------------------------------------------------------------------------

int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Util::NoCache(const std::string& url) {
    return url + "?r=" + std::to_string(GetTime());
}

double Util::GetTimestamp() {
    // A double holds whole numbers exactly up to 2^53, far above today's millisecond count, so
    // nothing is lost.
    return static_cast<double>(GetTime());
}

int32_t Util::Int(double value) {
    return RoundedInteger<int32_t>(value, "Int");
}
int32_t Util::Int(std::string_view text) {
    return ParsedInteger<int32_t>(text, "Int");
}
int64_t Util::Long(double value) {
    return RoundedInteger<int64_t>(value, "Long");
}
int64_t Util::Long(std::string_view text) {
    return ParsedInteger<int64_t>(text, "Long");
}

float Util::Float(double value) {
    // Narrowing a finite double beyond the float range is undefined, so it is refused before the
    // cast. NaN and the infinities are let through and come back unchanged in kind.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        throw std::out_of_range("Float: " + std::to_string(value) + " is out of range");
    // Round the 32-bit value, not the caller's 64-bit one: 1.005f lies just below 1.005.
    double single = static_cast<float>(value);
    // Scales, rounds and scales back in double: 0.125 becomes 12.5, then 12, then 0.12.
    return static_cast<float>(RoundHalfEven(single * 100.0) / 100.0);
}

float Util::Float(std::string_view text) {
    std::string t(Trim(text));
    std::istringstream in(t);
    // The classic locale makes the decimal point a dot whatever the global locale says; it must be
    // set before the read.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Reading a number that fills the text runs into its end and sets eof; "1.5x" stops at the x,
    // so eof stays unset and the text is refused.
    if (t.empty() || in.fail() || !in.eof())
        throw std::invalid_argument("Float: \"" + std::string(text) + "\" is not a number");
    return Float(value);
}

int Util::RandomInt(int min, int max) {
    return engine::Random::Range(min, max);
}
float Util::Random(float min, float max) {
    return engine::Random::Range(min, max);
}

std::string Util::StrInsert(int index, const std::string& value, const std::string& insert) {
    std::u16string text = engine::ToUtf16(value);
    // An index equal to the length is allowed and appends. In "é" index 1 lies after the letter,
    // although it takes two bytes in UTF-8.
    if (index < 0 || static_cast<size_t>(index) > text.size())
        throw std::out_of_range("StrInsert: index " + std::to_string(index) +
                                " is outside a text of " + std::to_string(text.size()) +
                                " characters");
    text.insert(static_cast<size_t>(index), engine::ToUtf16(insert));
    return engine::ToUtf8(text);
}

// --- node lookups ----------------------------------------------------------------------------

engine::Node* Util::Find(engine::Node* trans, const std::string& subnode) {
    return trans ? trans->Find(subnode) : nullptr;
}

engine::Node* Util::Child(engine::Node* go, const std::string& subnode) {
    return Find(go, subnode);
}

engine::Node* Util::Peer(engine::Node* go, const std::string& subnode) {
    // A node without a parent gives null, since Find accepts a null start.
    return go ? Find(go->GetParent(), subnode) : nullptr;
}

engine::Node* Util::AddChild(engine::Node* go, engine::Template* prefab) {
    // Only the template is checked; a null go is handed on to Instantiate.
    if (!prefab) return nullptr;
    return prefab->Instantiate(go);
}

void Util::ClearChild(engine::Node* go) {
    if (!go) return;
    // Goes from the last child to the first, so a child that leaves the list at once does not
    // shift the indexes still to be visited.
    for (int i = go->GetChildCount() - 1; i >= 0; --i) engine::Object::Destroy(go->GetChild(i));
}

// --- files and device ------------------------------------------------------------------------

int64_t Util::GetFileSize(const std::string& file) {
    // Throws std::filesystem::filesystem_error if the size cannot be read, for instance when the
    // file does not exist.
    return static_cast<int64_t>(std::filesystem::file_size(file));
}

std::string Util::GetFileText(const std::string& path) {
    // Binary mode keeps line endings and the byte count as they are on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    // An empty file sets the fail bit on text, as nothing was inserted, but str() still gives the
    // empty string.
    text << in.rdbuf();
    return text.str();
}

void Util::CreateFolder(const std::string& path) {
    // Makes missing parents too, and a folder that already exists is no error.
    std::filesystem::create_directories(path);
}

void Util::ClearMemory() {
    // The scripts go first: what they let go of may be what keeps an asset in use.
    if (auto* client = engine::lua::LuaClient::Instance())
        if (auto* state = client->GetState()) state->CollectGarbage();
    // Runs even when there is no script client or state to collect.
    engine::AssetStore::UnloadUnusedAssets();
}

bool Util::NetAvailable() {
    return engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
}

bool Util::IsWifi() {
    return engine::Device::Reachability() ==
           engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Util::CopyText(const std::string&) {}

void Util::PlayMovie(const std::string& name) {
    MovieOverlay::Show(name);
}

}  // namespace host
