#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/WebRequest.h"
#include "host/platform/INativevantosdk.h"

namespace host {

// The one gateway between the scripts and the device's native SDK and the game's own web
// services. Every outcome reaches the scripts as "key|payload" through OnMessage, which calls
// "sdkmgr.message"(key, payload). Lives on an engine object of its own that survives scene
// loads; everything runs on the main thread.
class VANTOGAMESDK : public engine::Behaviour {
    GH_TYPE_BODY(VANTOGAMESDK)

public:
    static constexpr const char* VANTOSDKNAME = "VANTOGAMESDK";
    static constexpr const char* LUASDKRECEIVER = "sdkmgr.message";
    // The cipher key and signing secret of account requests, from the package's build
    // settings; empty when the package has none.
    static std::string CLOUD_KEY();
    static std::string CLOUD_SECRET();

    // Created on first use, on the running engine; the same instance afterwards.
    static VANTOGAMESDK* GetInstance();

    // --- native calls -------------------------------------------------------------------
    void CopyText(const std::string& text);
    // `path` is a full path below the streaming-assets folder.
    std::optional<std::vector<uint8_t>> LoadAsset(const std::string& path);
    // The empty text when the file cannot be read.
    std::string LoadAssetText(const std::string& path);
    void Login(int32_t type);
    void Logout();
    void Facebookbind();
    void Googlebind();
    void Purchase(const std::string& json);
    void Gamedata(const std::string& json);
    void Upload(const std::string& json, int32_t type);
    void ShowAIHelp();
    std::optional<std::string> GetDeviceId();
    void InitSDK() {}
    // Delivers "key|payload" to the scripts; text after a second '|' is dropped.
    void OnMessage(const std::string& param);

    // --- web services: each ends with exactly one message -------------------------------
    void CloudRegister(const std::string& url, const std::string& email,
                       const std::string& password);
    void CloudLogin(const std::string& url1, const std::string& url2, const std::string& email,
                    const std::string& password, const std::string& channel);
    void RequestOrder(const std::string& url, const std::string& param);
    void UrlRequest(const std::string& url, const std::string& param, const std::string& msgname);
    void RequestApplePurchaseVerify(const std::string& url, const std::string& param);
    void RequestGooglePurchaseVerify(const std::string& url, const std::string& param);

    // Success (no transport error, status below 400) with the body, or failure with the
    // error description.
    using Callback = std::function<void(bool ok, const std::string& text)>;
    void WebRequest(const std::string& url, const engine::WebRequest::Form& dict,
                    Callback callback);
    void WebRequest(const std::string& url, Callback callback);
    void CloudRequest(const std::string& url, const std::string& data, Callback callback);
    void RawCloudLogin(const std::string& url, const std::string& email,
                       const std::string& password, const std::string& keepalive,
                       const std::string& channel);

    // Chooses the native layer: the device's where a Java bridge exists, else the default.
    void Initialize();
    std::unique_ptr<INativevantosdk> sdkplugins;

protected:
    // Delivers the native layer's messages, and asks it to exit when the back key (Escape)
    // went down in this frame.
    void Update() override;

private:
    engine::Task Exchange(std::shared_ptr<engine::WebRequest> request, Callback callback);
    void Start(std::shared_ptr<engine::WebRequest> request, Callback callback);
    void PurchaseVerify(const std::string& store, const std::string& url, const std::string& param);
    void ContinueLogin(const std::string& reply, const std::string& url2, const std::string& email,
                       const std::string& password, const std::string& channel);

    static engine::Ref<VANTOGAMESDK> mInstance;
};

}  // namespace host
