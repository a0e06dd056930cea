#pragma once

#include <array>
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
    // The same for a call prepared with the message handler already pushed at `handler`:
    // pushes the handler, then the caller pushes the function and arguments.
    int PushHandler();
    void CallWithHandler(int handler, int args, int results);

    // A call by dotted name: Begin pushes what the call needs and gives the handler's index;
    // the caller pushes the arguments; Finish calls, and gives false (with nothing left on
    // the stack, and the miss logged) when the name did not lead to a function; a script
    // error is thrown as LuaError, the stack cleared down to below the handler. Otherwise,
    // with `result`, the function's first result is left above the handler; without, the
    // stack is back where it was before Begin.
    int BeginCallByName(std::string_view name, int arity, bool result);
    bool FinishCallByName(std::string_view name, int handler, int args, bool result);

private:
    // Where a call by name's compiled caller is kept, one per argument count and per whether
    // the first result is wanted.
    using CallerSlots = std::array<int, 8>;
    int Caller(std::string_view name, int kind);
    int MakeCaller(std::string_view name, int kind);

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
