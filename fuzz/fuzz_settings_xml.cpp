// The packaged settings file, in any bytes and any encoding.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"

using host::GameSetting;

namespace {

const std::string kLabel = "fuzz/GameSetting.xml";

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        GameSetting setting = GameSetting::Parse(std::span<const uint8_t>(data, size), kLabel);
        Check(host::GameConfig::ParseInt(std::to_string(setting.versioncode)) ==
              setting.versioncode);
        setting.Apply();
        Check(host::GameConst::AppChannel == setting.channel);
        Check(host::GameConst::Versioncode == setting.versioncode);
    } catch (const std::runtime_error& e) {
        // Bad input is expected; an error that does not name the file is not.
        Check(std::string_view(e.what()).starts_with(kLabel + ": "));
    }
    return 0;
}
