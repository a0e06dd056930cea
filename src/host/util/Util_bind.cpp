// The script-facing declaration of Util, kept apart from the implementation files so that the
// long overload list does not bury the code.
#include "host/util/Util.h"

namespace host {

GH_TYPE(Util, "Util") {
    t.Static().Creatable();

    // Numbers first: a script number picks the double form, a script string the text form.
    t.StaticMethod("Int", static_cast<int32_t (*)(double)>(&Util::Int));
    t.StaticMethod("Int", static_cast<int32_t (*)(std::string_view)>(&Util::Int));
    t.StaticMethod("Float", static_cast<float (*)(double)>(&Util::Float));
    t.StaticMethod("Float", static_cast<float (*)(std::string_view)>(&Util::Float));
    t.StaticMethod("Long", static_cast<int64_t (*)(double)>(&Util::Long));
    t.StaticMethod("Long", static_cast<int64_t (*)(std::string_view)>(&Util::Long));
    t.StaticMethod("RandomInt", &Util::RandomInt);
    t.StaticMethod("Random", &Util::Random);
    t.StaticMethod("StrInsert", &Util::StrInsert);
    t.StaticMethod("GetTime", &Util::GetTime);
    t.StaticMethod("GetTimestamp", &Util::GetTimestamp);

    t.StaticMethod("Find", &Util::Find);
    t.StaticMethod("Child", &Util::Child);
    t.StaticMethod("Peer", &Util::Peer);
    t.StaticMethod("AddChild", static_cast<engine::Node* (*)(engine::Node*, engine::Template*)>(
                                   &Util::AddChild));
    t.StaticMethod("ScreenPointToLocalPoint", &Util::ScreenPointToLocalPoint);
    t.StaticMethod("ScreenPointToLocal", &Util::ScreenPointToLocal);
    t.StaticMethod("ScreenPointToWorld", &Util::ScreenPointToWorld);
    t.StaticMethod("WorldToScreenPoint", &Util::WorldToScreenPoint);

    t.StaticMethod("MD5", &Util::MD5);
    t.StaticMethod("MD5File", &Util::MD5File);
    t.StaticMethod("HEX", &Util::HEX);
    t.StaticMethod("SHA1", &Util::SHA1);
    // The C++ default arguments, spelled out: scripts leave the trailing flags off.
    t.StaticMethod("RandomString", &Util::RandomString);
    t.StaticFunction<std::string(int)>("RandomString",
                                       [](int length) { return Util::RandomString(length); });
    t.StaticFunction<std::string(int, bool)>(
        "RandomString", [](int length, bool num) { return Util::RandomString(length, num); });
    t.StaticFunction<std::string(int, bool, bool)>(
        "RandomString",
        [](int length, bool num, bool low) { return Util::RandomString(length, num, low); });
    t.StaticFunction<std::string(int, bool, bool, bool)>(
        "RandomString", [](int length, bool num, bool low, bool upp) {
            return Util::RandomString(length, num, low, upp);
        });
    t.StaticMethod("NewGuid", &Util::NewGuid);

    t.StaticMethod("GetFileSize", &Util::GetFileSize);
    t.StaticMethod("GetFileText", &Util::GetFileText);
    t.StaticMethod("CreateFolder", &Util::CreateFolder);
    t.StaticMethod("ClearChild", &Util::ClearChild);
    t.StaticMethod("ClearMemory", &Util::ClearMemory);

    t.StaticMethod("Log", &Util::Log);
    t.StaticMethod("LogWarning", &Util::LogWarning);
    t.StaticMethod("LogError", &Util::LogError);
    t.StaticMethod("LogUI", &Util::LogUI);
    t.StaticMethod("LogFile", &Util::LogFile);
    t.StaticMethod("CopyText", &Util::CopyText);
    t.StaticMethod("PlayMovie", &Util::PlayMovie);

    using engine::Value;
    t.StaticFunction<void(const std::string&)>(
        "CallLuaFunction", [](const std::string& name) { Util::CallLuaFunction(name); });
    t.StaticFunction<void(const std::string&, Value)>(
        "CallLuaFunction",
        [](const std::string& name, Value a) { Util::CallLuaFunction(name, a); });
    t.StaticFunction<void(const std::string&, Value, Value)>(
        "CallLuaFunction",
        [](const std::string& name, Value a, Value b) { Util::CallLuaFunction(name, a, b); });
    t.StaticFunction<void(const std::string&, Value, Value, Value)>(
        "CallLuaFunction", [](const std::string& name, Value a, Value b, Value c) {
            Util::CallLuaFunction(name, a, b, c);
        });

    t.StaticProperty("NetAvailable", &Util::NetAvailable);
    t.StaticProperty("IsWifi", &Util::IsWifi);
}

}  // namespace host
