#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/FileSource.h"
#include "engine/lua/LuaError.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace engine::lua {

class LuaFunction;

// One script runtime: a state whose only loader is its file source, with the host's types
// bound from the type registry. Main thread only.
//
// Every call into scripts runs protected: a script error becomes a LuaError carrying the
// script's message and traceback, and no C++ exception ever unwinds through a script frame.
class LuaState {
public:
    // The source must outlive the state or be replaced first.
    explicit LuaState(FileSource* source);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return core_->L; }
    static LuaState* From(lua_State* L);

    void SetFileSource(FileSource* source) { source_ = source; }
    FileSource* GetFileSource() const { return source_; }

    // --- libraries ------------------------------------------------------------------------
    // Runs a native library's open function (which registers the library itself).
    void OpenLibrary(lua_CFunction open);
    // Makes `require(module)` run the open function when first asked for.
    void Preload(const std::string& module, lua_CFunction open);
    // Runs the open function and stores what it returns as the loaded module `module`.
    void OpenIntoLoaded(const std::string& module, lua_CFunction open);
    void SetTop(int top);
    // A full collection cycle: what scripts no longer reach is freed, host objects they
    // owned included.
    void CollectGarbage();

    // Registers every type of the type registry as a class table, the conversion of script
    // functions into host callbacks, and the binding layer's debug log.
    void Bind();
    // Runs the base scripts (frame events, routines) through the file source.
    void Start();
    bool IsStarted() const { return started_; }

    // --- running scripts ------------------------------------------------------------------
    // Runs a file from the source. Throws LuaError ("cannot open main.lua: No such file or
    // directory" and the places tried) when it is not there, or the script's error.
    void DoFile(const std::string& fileName);
    // Runs a chunk of source or bytecode; `chunkName` is the file name errors report.
    void DoString(const std::string& chunk, const std::string& chunkName = "chunk");

    // A global function by dotted path ("network.onmessage" is field onmessage of the global
    // table network). Null when a part is missing or the value is not a function; the miss is
    // logged unless `logMiss` is false.
    std::shared_ptr<LuaFunction> GetFunction(const std::string& name, bool logMiss = true);
    // Pushes the value at a dotted path (nil when a part is missing); returns whether found.
    bool PushPath(const std::string& name);
    // Pushes the function at a dotted path, or nothing (logging the miss unless told not to).
    bool PushFunction(const std::string& name, bool logMiss = true);

    // --- internals shared with references and the binder ---------------------------------
    struct Core {
        lua_State* L = nullptr;
    };
    // Expires when the state is disposed; references into the state hold it weakly.
    std::weak_ptr<Core> Life() const { return core_; }
    // Calls the function below its `args` arguments on the stack, protected, leaving
    // `results` values; throws LuaError with message and traceback on a script error.
    void ProtectedCall(int args, int results);

    // A call by dotted name (see CallByName): the registry reference of the compiled function
    // that resolves `name` afresh and calls what it finds with `arity` arguments, giving back
    // its first result when `result` is set and nothing otherwise. Made on first use.
    int CallerRef(std::string_view name, int arity, bool result) {
        // Host code calls the same few names over and over ("network.onmessage" once per
        // message), so the last one is checked before the table.
        const int kind = arity * 2 + result;
        if (lastCaller_ && SameName(name, lastCallerName_) && (*lastCaller_)[kind] != 0)
            return (*lastCaller_)[kind];
        return MakeCaller(name, kind);
    }
    // The registry reference of the message handler every protected call uses.
    int HandlerRef() const { return traceback_; }
    // After a caller's protected call failed, its error on top of the stack: false when the
    // name did not lead to a function (the miss logged, the stack cleared to below the
    // handler), else the script's error thrown as LuaError, the stack cleared the same way.
    bool CallByNameFailed(std::string_view name, int handler);

private:
    // Where a call by name's compiled caller is kept, one per argument count and per whether
    // the first result is wanted.
    using CallerSlots = std::array<int, 8>;
    int MakeCaller(std::string_view name, int kind);

    // Whether a name is the one called last. The names are short, so whole words are
    // compared in place instead of calling out to the library.
    static bool SameName(std::string_view a, const std::string& b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        if (n > 32) return std::memcmp(x, y, n) == 0;
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (x[i] != y[i]) return false;
            return true;
        }
        // The first and last words overlap when the length is no multiple of the word.
        if (n < 8) return Load<uint32_t>(x) == Load<uint32_t>(y) &&
                          Load<uint32_t>(x + n - 4) == Load<uint32_t>(y + n - 4);
        uint64_t diff = Load<uint64_t>(x + n - 8) ^ Load<uint64_t>(y + n - 8);
        for (size_t i = 0; i + 8 < n; i += 8) diff |= Load<uint64_t>(x + i) ^ Load<uint64_t>(y + i);
        return diff == 0;
    }
    template <class W>
    static W Load(const char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    // Finds the callers by a name's view, with no string made for the lookup.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };

    std::shared_ptr<Core> core_;
    FileSource* source_;
    bool started_ = false;
    int traceback_ = -1;

    std::unordered_map<std::string, CallerSlots, NameHash, std::equal_to<>> callers_;
    CallerSlots* lastCaller_ = nullptr;  // unordered_map entries stay where they are
    std::string lastCallerName_;
};

}  // namespace engine::lua
