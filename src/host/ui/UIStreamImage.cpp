/*
 * Loads a texture from a URL, a package file or an asset bundle and puts it on the node's raw
 * image. The URL and package paths both end in ShowBytes, which decodes the bytes, sizes the image
 * and switches the node on or off. The bundle path ends in SetRawImage instead, which leaves the
 * size alone.
 */
#include "host/ui/UIStreamImage.h"

#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/io/Package.h"
#include "engine/io/WebRequest.h"
#include "engine/ui/RectTransform.h"
#include "host/platform/VANTOGAMESDK.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(UIStreamImage, "UIStreamImage") {
    t.Base<engine::Behaviour>().Component();
    t.Method("SetRawImage", &UIStreamImage::SetRawImage);
    t.Method("LoadStream", &UIStreamImage::LoadStream);
    t.Method("LoadStreamAsset", &UIStreamImage::LoadStreamAsset);
    t.Method("LoadURL", &UIStreamImage::LoadURL);
    t.Field("path", &UIStreamImage::path);
}

// An empty path loads nothing and leaves the node as it is, for nodes whose image is set later by
// a call.
void UIStreamImage::Start() {
    if (path.empty()) return;
    if (path.find("://") != std::string::npos)
        LoadURL(path);
    else
        LoadStream(path);
}

// Looks the component up on first use and keeps it in mImage. The result is null while the node
// has no raw image, so callers check it.
engine::RawImage* UIStreamImage::Image() {
    if (!mImage) mImage = GetNode()->GetComponent<engine::RawImage>();
    return mImage.Get();
}

void UIStreamImage::LoadURL(const std::string& url) {
    GetEngine().Tasks().Start(Fetch(url), "UIStreamImage " + url, this);
}

// The URL is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after co_await.
engine::Task UIStreamImage::Fetch(std::string url) {
    auto request = engine::WebRequest::Get(url);
    co_await request;
    if (request->IsError()) {
        Util::LogError("Failed to Load Texture: " + url + "\n" + request->Error());
        // Having no bytes is how ShowBytes is told of a failure, so the node is hidden there and
        // not here.
        ShowBytes(std::nullopt, url);
    } else {
        ShowBytes(request->Data(), url);
    }
}

void UIStreamImage::LoadStream(const std::string& file) {
    engine::Package* package = engine::Package::Current();
    std::optional<std::vector<uint8_t>> bytes;
    try {
        if (!package) throw std::runtime_error("no package");
        bytes = engine::Package::ReadUrl(package->AssetDirectory() + "/" + file);
    } catch (const std::exception& e) {
        Util::LogError("Failed to Load Texture: " + file + "\n" + e.what());
    }
    // After an exception bytes is still empty, so this call hides the node.
    ShowBytes(bytes, file);
}

void UIStreamImage::ShowBytes(const std::optional<std::vector<uint8_t>>& bytes,
                              const std::string& source) {
    std::shared_ptr<engine::Texture2D> texture;
    if (bytes) {
        // A body that is no image (an error page served with 200) hides the image like a
        // failed download, rather than showing an empty texture.
        try {
            texture = engine::Texture2D::Decode(*bytes, source);
        } catch (const std::exception& e) {
            Util::LogError("Failed to Load Texture: " + source + "\n" + e.what());
        }
    }
    // Reached both when no bytes came and when decoding threw; the old texture stays on the image,
    // but the node is off.
    if (!texture) {
        GetNode()->SetActive(false);
        return;
    }
    engine::RawImage* image = Image();
    if (image) {
        image->SetTexture(texture);
        if (auto* rect = image->GetRectTransform())
            rect->sizeDelta = {static_cast<float>(texture->width()),
                               static_cast<float>(texture->height())};
    }
    if (!GetNode()->GetActiveSelf()) GetNode()->SetActive(true);
}

void UIStreamImage::LoadStreamAsset(const std::string& file) {
    auto bytes = VANTOGAMESDK::GetInstance()->LoadAsset(file);
    // A missing or unreadable bundle ends the method with the node and its image unchanged, unlike
    // ShowBytes, which hides the node.
    if (!bytes) return;
    std::shared_ptr<engine::AssetBundle> bundle;
    try {
        bundle = engine::AssetBundle::LoadFromMemory(std::move(*bytes), file);
    } catch (const std::exception&) {
        return;
    }
    // The asset name is the file name without folder and last extension: "ui/logo.ab" looks up
    // "logo".
    std::string name = std::filesystem::path(file).stem().string();
    auto texture = bundle->LoadAsset<engine::Texture2D>(name);
    Util::Log(" Texture assetname: ================ " + name);
    SetRawImage(texture);
    // The bundle is released last, after the texture has been looked up and handed to the image.
    bundle->Unload(false);
}

void UIStreamImage::SetRawImage(std::shared_ptr<engine::Texture2D> texture) {
    if (engine::RawImage* image = Image()) image->SetTexture(std::move(texture));
    if (!GetNode()->GetActiveSelf()) GetNode()->SetActive(true);
}

}  // namespace host
