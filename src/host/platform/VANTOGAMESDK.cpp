#include "host/platform/VANTOGAMESDK.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Node.h"
#include "engine/io/JavaBridge.h"
#include "host/core/BuildSettings.h"
#include "host/platform/Androidvantosdk.h"
#include "host/platform/Defaultvantosdk.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(VANTOGAMESDK, "VANTOGAMESDK") {
    t.Base<engine::Behaviour>();
    t.StaticMethod("GetInstance", &VANTOGAMESDK::GetInstance);
    t.Method("OnMessage", &VANTOGAMESDK::OnMessage);
    t.Method("RequestOrder", &VANTOGAMESDK::RequestOrder);
    t.Method("UrlRequest", &VANTOGAMESDK::UrlRequest);
    t.Method("RequestApplePurchaseVerify", &VANTOGAMESDK::RequestApplePurchaseVerify);
    t.Method("RequestGooglePurchaseVerify", &VANTOGAMESDK::RequestGooglePurchaseVerify);
    t.Method("CopyText", &VANTOGAMESDK::CopyText);
    t.Method("LoadAsset", &VANTOGAMESDK::LoadAsset);
    t.Method("LoadAssetText", &VANTOGAMESDK::LoadAssetText);
    t.Method("Login", &VANTOGAMESDK::Login);
    t.Method("Logout", &VANTOGAMESDK::Logout);
    t.Method("Facebookbind", &VANTOGAMESDK::Facebookbind);
    t.Method("Googlebind", &VANTOGAMESDK::Googlebind);
    t.Method("Purchase", &VANTOGAMESDK::Purchase);
    t.Method("Gamedata", &VANTOGAMESDK::Gamedata);
    t.Method("Upload", &VANTOGAMESDK::Upload);
    t.Method("ShowAIHelp", &VANTOGAMESDK::ShowAIHelp);
    t.Method("GetDeviceId", &VANTOGAMESDK::GetDeviceId);
    t.Method("InitSDK", &VANTOGAMESDK::InitSDK);
    t.Method("CloudRegister", &VANTOGAMESDK::CloudRegister);
    t.Method("CloudLogin", &VANTOGAMESDK::CloudLogin);
}

engine::Ref<VANTOGAMESDK> VANTOGAMESDK::mInstance;

namespace {

// These two carry the player's password in clear text.
bool CarriesPassword(const std::string& key) {
    return key == "CLOUD_LOGIN_SUCCEED" || key == "CLOUD_REG_SUCCEED";
}

}  // namespace

std::string VANTOGAMESDK::CLOUD_KEY() {
    const BuildSettings* settings = BuildSettings::Current();
    return settings && settings->CloudKey ? *settings->CloudKey : std::string();
}

std::string VANTOGAMESDK::CLOUD_SECRET() {
    const BuildSettings* settings = BuildSettings::Current();
    return settings && settings->CloudSecret ? *settings->CloudSecret : std::string();
}

VANTOGAMESDK* VANTOGAMESDK::GetInstance() {
    if (VANTOGAMESDK* existing = mInstance.Get()) return existing;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("VANTOGAMESDK.GetInstance: no engine is running");
    engine::Node* node = engine::Node::Create(VANTOSDKNAME, nullptr, engine);
    engine::Engine::DontDestroyOnLoad(node);
    VANTOGAMESDK* sdk = node->AddComponent<VANTOGAMESDK>();
    mInstance = sdk;
    sdk->Initialize();
    return sdk;
}

void VANTOGAMESDK::Initialize() {
    if (engine::JavaBridge::Current())
        sdkplugins = std::make_unique<Androidvantosdk>();
    else
        sdkplugins = std::make_unique<Defaultvantosdk>();
    sdkplugins->Initialize();
}

void VANTOGAMESDK::Update() {
    // This object is the one that the native layer answers.
    engine::JavaBridge::DeliverMessages(GetEngine());
    if (engine::Keyboard::GetKeyDown(engine::KeyCode::Escape)) sdkplugins->Call("exit", {});
}

void VANTOGAMESDK::CopyText(const std::string& text) {
    sdkplugins->Call("copyText", {text});
}

std::optional<std::vector<uint8_t>> VANTOGAMESDK::LoadAsset(const std::string& path) {
    return sdkplugins->Call<std::vector<uint8_t>>("loadAsset", {path});
}

std::string VANTOGAMESDK::LoadAssetText(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = LoadAsset(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void VANTOGAMESDK::Login(int32_t type) {
    sdkplugins->Call("gamelogin", {type});
}
void VANTOGAMESDK::Logout() {
    sdkplugins->Call("gamelogout", {});
}
void VANTOGAMESDK::Facebookbind() {
    sdkplugins->Call("gamefbbind", {});
}
void VANTOGAMESDK::Googlebind() {
    sdkplugins->Call("gamegooglebind", {});
}
void VANTOGAMESDK::Purchase(const std::string& json) {
    sdkplugins->Call("gamepurchase", {json});
}
void VANTOGAMESDK::Gamedata(const std::string& json) {
    sdkplugins->Call("gamedata", {json});
}
void VANTOGAMESDK::Upload(const std::string& json, int32_t type) {
    sdkplugins->Call("gameupload", {json, type});
}
void VANTOGAMESDK::ShowAIHelp() {
    sdkplugins->Call("gameshowaihelp", {});
}

std::optional<std::string> VANTOGAMESDK::GetDeviceId() {
    return sdkplugins->Call<std::string>("getdeviceId", {});
}

void VANTOGAMESDK::OnMessage(const std::string& param) {
    size_t bar = param.find('|');
    std::string key = param.substr(0, bar);
    std::string payload;
    if (bar != std::string::npos) {
        size_t second = param.find('|', bar + 1);
        payload = param.substr(bar + 1, second == std::string::npos ? second : second - bar - 1);
    }
    if (!CarriesPassword(key)) Util::Log("SDK Message: " + param);
    try {
        Util::CallLuaFunction(LUASDKRECEIVER, key, payload);
    } catch (const std::exception& e) {
        Util::LogError(std::string(LUASDKRECEIVER) + " failed on " + key + ": " + e.what());
    }
}

}  // namespace host
