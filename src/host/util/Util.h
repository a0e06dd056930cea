#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Node.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaFunction.h"

namespace host {

// The static toolbox that host code and scripts share.
class Util {
    GH_STATIC_TYPE_BODY(Util)

public:
    // --- calls into scripts --------------------------------------------------------------
    // The one road from host code into a script function named by a dotted path ("network.
    // onmessage"), with up to three arguments: integers, numbers, strings and byte buffers
    // (one string of the buffer's exact length). Nothing happens without a script host or
    // when the name does not resolve. A script error reaches the caller; the function
    // reference is released either way.
    template <class... A>
    static void CallLuaFunction(std::string_view name, const A&... args) {
        if (engine::lua::LuaState* state = LuaState())
            engine::lua::CallByName(*state, name, args...);
    }
    // Also gives the script's first result as R; R's default when nothing was called.
    template <class R, class... A>
    static R InvokeLuaFunction(std::string_view name, const A&... args) {
        engine::lua::LuaState* state = LuaState();
        return state ? engine::lua::InvokeByName<R>(*state, name, args...) : R{};
    }
    // The state of the registered script host, or null.
    static engine::lua::LuaState* LuaState();

    // --- logging -------------------------------------------------------------------------
    // Written only while GameConst::LogState is on; callable from any thread.
    static void Log(const std::string& str);
    static void LogWarning(const std::string& str);
    static void LogError(const std::string& str);
    // Recorded in the on-screen debug overlay (UIDebug), which it brings up; main thread.
    static void LogUI(const std::string& str);
    // Appends a line to <data folder>/log.txt, starting the file afresh past 2 MiB.
    static void LogFile(const std::string& str);

    // --- time and numbers ----------------------------------------------------------------
    static int64_t GetTime();
    static double GetTimestamp();
    // The URL with a query that differs from one request to the next, so no cache between
    // here and the server answers with a copy it kept from an earlier one.
    static std::string NoCache(const std::string& url);
    // Round half to even; a text must hold a decimal integer. Throws std::invalid_argument or
    // std::out_of_range.
    static int32_t Int(double value);
    static int32_t Int(std::string_view text);
    static int64_t Long(double value);
    static int64_t Long(std::string_view text);
    // 32-bit float rounded to two decimals, half to even.
    static float Float(double value);
    static float Float(std::string_view text);
    static int RandomInt(int min, int max);
    static float Random(float min, float max);
    // `index` counts UTF-16 code units, as the scripts' texts do.
    static std::string StrInsert(int index, const std::string& value, const std::string& insert);

    // --- node lookups --------------------------------------------------------------------
    static engine::Node* Find(engine::Node* trans, const std::string& subnode);
    static engine::Node* Child(engine::Node* go, const std::string& subnode);
    static engine::Node* Peer(engine::Node* go, const std::string& subnode);
    // A new instance of the template, parented to go.
    static engine::Node* AddChild(engine::Node* go, engine::Template* prefab);
    template <class T>
    static T* AddChild(engine::Node* go, engine::Template* prefab) {
        engine::Node* child = AddChild(go, prefab);
        return child ? child->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* Get(engine::Node* go, const std::string& subnode) {
        engine::Node* n = go ? Find(go, subnode) : nullptr;
        return n ? n->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* Add(engine::Node* go) {
        if (!go) return nullptr;
        for (T* existing : go->GetComponents<T>()) engine::Object::Destroy(existing);
        return go->AddComponent<T>();
    }
    static void ClearChild(engine::Node* go);

    // --- screen, local and world points --------------------------------------------------
    // The UI's world space is the screen in pixels (origin lower left), as its overlay
    // canvases are seen by no camera; local points are relative to the rectangle's pivot.
    static engine::Vector2 ScreenPointToLocalPoint(engine::Node* rt, engine::Vector2 pos);
    static engine::Vector2 ScreenPointToLocal(engine::Node* parent, engine::Vector2 pos);
    static engine::Vector2 ScreenPointToWorld(engine::Node* parent, engine::Vector2 pos);
    static engine::Vector2 WorldToScreenPoint(engine::Vector3 worldpos);

    // --- files and device ----------------------------------------------------------------
    static int64_t GetFileSize(const std::string& file);
    static std::string GetFileText(const std::string& path);
    static void CreateFolder(const std::string& path);
    static void ClearMemory();
    static bool NetAvailable();
    static bool IsWifi();
    static void CopyText(const std::string& text);
    // Plays a movie of the streaming assets full screen on black, until it ends or a touch.
    static void PlayMovie(const std::string& name);

    // --- sprites and tweens --------------------------------------------------------------
    // A new sprite over the whole texture, pivot at its centre; null without a texture.
    static std::shared_ptr<engine::Sprite> createTexture(std::shared_ptr<engine::Texture2D> texture);
    // Tweens go's local Euler angles from where they are to v3 over _time seconds, linearly,
    // each angle on its own (360 is a whole turn); isloop repeats it for ever from the start
    // angles. Nothing for a missing node.
    static void RotateTo(engine::Node* go, engine::Vector3 v3, float _time, bool isloop);

    // --- hashing, hex, random text -------------------------------------------------------
    static std::string MD5(const std::string& source);
    // Constant memory whatever the file size. Throws std::runtime_error
    // "md5file() fail, error:" + reason.
    static std::string MD5File(const std::string& file);
    // MD5File of each file, a few at a time; a file that cannot be read has its error instead.
    struct FileDigest {
        std::string md5;
        std::string error;
    };
    static std::vector<FileDigest> MD5Files(const std::vector<std::string>& files);
    static std::string HEX(const std::vector<uint8_t>& bytes);
    // SHA-1 of data immediately followed by suffix (not HMAC); the raw 20 bytes.
    static std::vector<uint8_t> SHA1(const std::string& data, const std::string& suffix);
    static std::string RandomString(int length, bool useNum = true, bool useLow = true,
                                    bool useUpp = true, bool useSpe = true);
    static std::string NewGuid();
};

}  // namespace host
