#include "host/platform/Defaultvantosdk.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/io/Package.h"
#include "host/net/NetGameMgr.h"
#include "host/platform/Clipboard.h"

namespace host {
namespace {

std::string TextArg(const NativeArgs& args, size_t index) {
    if (index >= args.size()) return {};
    const std::string* text = std::get_if<std::string>(&args[index]);
    return text ? *text : std::string();
}

// A zip package's files have "jar:" URLs, which only the package reader can open.
NativeValue ReadAsset(const std::string& path) {
    if (engine::Package::IsJarUrl(path)) {
        try {
            return engine::Package::ReadUrl(path);
        } catch (const std::exception&) {
            return {};
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void Defaultvantosdk::Initialize() {
    mDict["copyText"] = [](const NativeArgs& args) -> NativeValue {
        Clipboard::SetText(TextArg(args, 0));
        return {};
    };
    mDict["loadAsset"] = [](const NativeArgs& args) { return ReadAsset(TextArg(args, 0)); };
    mDict["getdeviceId"] = [](const NativeArgs&) -> NativeValue {
        return NetGameMgr::GetMacAddress();
    };
}

void Defaultvantosdk::Call(const std::string& method, const NativeArgs& args) {
    auto it = mDict.find(method);
    if (it != mDict.end()) it->second(args);
}

NativeValue Defaultvantosdk::CallTyped(const std::string& method, NativeType type,
                                       const NativeArgs& args) {
    auto it = mDict.find(method);
    if (it == mDict.end()) return {};
    NativeValue value = it->second(args);
    bool fits =
        (type == NativeType::Bytes && std::holds_alternative<std::vector<uint8_t>>(value)) ||
        (type == NativeType::Text && std::holds_alternative<std::string>(value));
    return fits ? value : NativeValue{};
}

}  // namespace host
