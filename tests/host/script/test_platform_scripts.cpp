/*
 * Checks the platform services scripts use: web requests, input, quality settings and the
 * collections shared with the host. The web tests run against an HTTP server on a thread of its
 * own, which answers with a text listing the headers and parameters it received, so what was sent
 * can be compared as a string. Their scripts wait in coroutines and set `done`, while the test
 * steps frames in real time until it sees that. The other tests run their scripts directly, or
 * replay recorded input over a fixed number of frames.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "LuaHostFixture.h"
#include "engine/core/Collections.h"
#include "engine/core/Keyboard.h"
#include "engine/ui/InputScript.h"

namespace {

using host::Util;
using luahost::LuaHostTest;
using namespace std::chrono_literals;

// Scripts' web requests against a loopback server that answers with what it was sent.
class ScriptWebTest : public LuaHostTest {
protected:
    void SetUp() override {
        LuaHostTest::SetUp();
        // Builds the answer text: the four watched headers in the order of this list, then the
        // parameters as name:value. Tests compare it exactly, so a new header name or another
        // order changes their expected strings.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            std::string seen;
            for (const char* name : {"X-Token", "Accept", "X-B", "Content-Type"})
                if (req.has_header(name))
                    seen += std::string(name) + "=" + req.get_header_value(name) + ";";
            for (const auto& [name, value] : req.params) seen += name + ":" + value + ";";
            {
                // The handler runs on a thread of the server while Seen reads from the test's
                // thread, so the shared vector is touched only under the lock.
                std::lock_guard lock(mutex_);
                seen_.push_back(seen);
            }
            // The server sends its headers sorted by name.
            res.set_header("X-Served-By", "loopback");
            // A second set_header with the same name adds a header line instead of replacing the
            // first, so the client receives X-Many twice.
            res.set_header("X-Many", "one");
            res.set_header("X-Many", "two");
            res.set_content(seen, "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        // X-Hop is set on the redirect only and not on the answer of /echo, so a test can tell
        // which of the two answers a header was read from.
        server_.Get("/hop", [](const auto&, auto& res) {
            res.set_header("X-Hop", "1");
            res.set_redirect("/echo");
        });
        // One request per connection, so that no idle connection is kept open between requests or
        // when the server is stopped.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is known to Url without waiting for
        // the listener. The system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until the server is stopped, hence the separate thread.
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits until the server reports that it is running, and gives up after ten seconds so
        // that a failed start cannot hang the test.
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // The stop makes the listener return, and only then can the thread be joined. The join has
        // to happen before the members are destroyed, as destroying a joinable std::thread ends
        // the process.
        server_.stop();
        // The thread is not joinable if SetUp stopped at its port assertion, since TearDown runs
        // in that case too.
        if (listener_.joinable()) listener_.join();
        LuaHostTest::TearDown();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Frames run until the script sets `done`, in real time, as transfers take it.
    bool RunUntilDone() {
        DefineGetter();
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!Global<bool>("done")) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            // The short sleep gives the server thread and the transfer real time to move on
            // between frames.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Returns a copy made under the lock, so the caller can loop over it while the server is still
    // able to add entries.
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    // Guards seen_, which gets one entry for each request that reaches the echo handler.
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

TEST_F(ScriptWebTest, HeadersSetByAScriptReachTheServerAndItsAnswerHeadersAreReadable) {
    Start("function main() end");
    // The late header is set through pcall with `r` passed as an explicit first argument, and
    // select(2, ...) keeps only the error message. X-Hop is appended with tostring so that its
    // absence appears as the text 'nil'.
    lua_->GetState()->DoString(R"(
        function fetch(url)
            coroutine.start(function()
                local r = engine.WebRequest.Get(url)
                r:SetRequestHeader('X-Token', 'abc')
                r:SetRequestHeader('x-token', 'secret')  -- the same header, in another case
                r:SetRequestHeader('Accept', 'text/x-game')
                coroutine.www(r:SendWebRequest(), 5)
                text, code = r.text, r.responseCode
                by, many, hop = r:GetResponseHeader('x-served-by'), r:GetResponseHeader('X-MANY'),
                                r:GetResponseHeader('X-Hop')
                late = select(2, pcall(r.SetRequestHeader, r, 'X-Late', '1'))
                local all = r:GetResponseHeaders()
                named = {}
                for name, value in pairs(all) do
                    if name:sub(1, 2) == 'X-' then named[#named + 1] = name .. '=' .. value end
                end
                named = table.concat(named, ';') .. ';' .. tostring(all['X-Hop'])
                done = true
            end)
        end
    )",
                               "fetch.lua");
    // The coroutine yields while the request is under way, so this call returns before there is an
    // answer; RunUntilDone supplies the frames that resume it.
    Util::CallLuaFunction("fetch", Url("/hop"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(Global<int>("code"), 200);
    // X-Token appears once with the later value, so names that differ only in case are one header.
    // The text comes from /echo, so the headers were also sent after the redirect.
    EXPECT_EQ(Global<std::string>("text"), "X-Token=secret;Accept=text/x-game;");
    EXPECT_EQ(Global<std::string>("by"), "loopback");
    // The two header lines are joined with a comma and a space, and the lookup by 'X-MANY' ignores
    // case.
    EXPECT_EQ(Global<std::string>("many"), "one, two");
    EXPECT_TRUE(Global<engine::Value>("hop").IsNil()) << "only the final answer's headers count";
    EXPECT_NE(Global<std::string>("late").find("has been sent"), std::string::npos);
    EXPECT_EQ(Global<std::string>("named"), "X-Many=one, two;X-Served-By=loopback;nil");
}

TEST_F(ScriptWebTest, APostCarriesItsHeadersAndFieldsAsTheScriptWroteThem) {
    Start("function main() end");
    // The fields are a list of pairs instead of a table keyed by name, which gives them a definite
    // order. The request itself is handed to coroutine.www without an earlier SendWebRequest.
    lua_->GetState()->DoString(R"(
        function post(url)
            coroutine.start(function()
                local r = engine.WebRequest.Post(url, { { 'level', 2 }, { 'rate', 0.25 } })
                r:SetRequestHeader('X-Token', 't1')
                coroutine.www(r, 5)  -- sent by the first look at it
                text = r.text
                done = true
            end)
        end
    )",
                               "post.lua");
    Util::CallLuaFunction("post", Url("/echo"));
    ASSERT_TRUE(RunUntilDone());
    // The numbers 2 and 0.25 arrive as plain text. Accept and Content-Type were not set by the
    // script, so these are the values a form post carries by default.
    EXPECT_EQ(Global<std::string>("text"),
              "X-Token=t1;Accept=*/*;Content-Type=application/x-www-form-urlencoded;level:2;rate:0.25;");
}

TEST_F(ScriptWebTest, HeadersThatWouldBreakTheRequestAreRefusedAndNeverSent) {
    Start("function main() end");
    // `name` is pasted between single quotes in the script, while `value` brings its own quotes.
    // `error` is a part of the message expected from SetRequestHeader.
    struct Case {
        const char* name;
        const char* value;  // Lua string syntax
        const char* error;
    };
    // The doubled backslashes leave the escapes for Lua to resolve: "\\r\\n" here is \r\n in the
    // script source and becomes a real line break in the Lua string. The first three rows have a
    // bad value, the last three a bad name.
    const Case cases[] = {
        {"X-A", "'a\\r\\nX-B: injected'", "holds a line break or a NUL"},
        {"X-A", "'a\\nX-B: injected'", "holds a line break or a NUL"},
        {"X-A", "'a\\0b'", "holds a line break or a NUL"},
        {"X-B: injected\\r\\nX-A", "'1'", "may hold only letters"},
        {"Bad Name", "'1'", "may hold only letters"},
        {"", "'1'", "needs a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `done` is cleared first because every case uses the same state. If it were still true
        // from the previous case, RunUntilDone would return at once and the old `text` would be
        // compared.
        lua_->GetState()->DoString(std::string(R"(
            done = false
            local r = engine.WebRequest.Get(')") + Url("/echo") + R"(')
            refused = select(2, pcall(r.SetRequestHeader, r, ')" + c.name + "', " + c.value + R"())
            coroutine.start(function() coroutine.www(r, 5); text = r.text; done = true end)
        )",
                                   "refuse.lua");
        ASSERT_TRUE(RunUntilDone());
        std::string refused = Global<std::string>("refused");
        EXPECT_NE(refused.find("SetRequestHeader"), std::string::npos) << refused;
        EXPECT_NE(refused.find(c.error), std::string::npos) << refused;
        EXPECT_EQ(Global<std::string>("text"), "Accept=*/*;") << "the request went without it";
    }
    // Looks through what the server received over all cases. The echo handler watches for X-B, so
    // a header smuggled in by a line break would show up in one of these entries.
    for (const std::string& seen : Seen()) EXPECT_EQ(seen.find("X-B"), std::string::npos);
}

// What the scripts' Input reports frame by frame while a recorded session replays, keys and
// pointer alike, as a window would report them.
TEST_F(LuaHostTest, InputReportsKeysAndTouchesInTheFrameTheyHappen) {
    // Each frame collects its reports in `t`, and frames with none are left out of the log.
    // Nothing is logged until `base` is set, and frame numbers are counted from it.
    Start(R"(
        function main()
            log = {}
            UpdateBeat:Add(function()
                local I, K, t = engine.Input, engine.KeyCode, {}
                if I.GetKeyDown(K.Escape) then t[#t + 1] = 'EscDown' end
                if I.GetKey(K.Escape) then t[#t + 1] = 'EscHeld' end
                if I.GetKeyUp(K.Escape) then t[#t + 1] = 'EscUp' end
                if I.GetKeyDown(K.Left) then t[#t + 1] = 'LeftDown' end
                if I.GetKey(K.Left) then t[#t + 1] = 'LeftHeld' end
                if I.GetKeyUp(K.Left) then t[#t + 1] = 'LeftUp' end
                if I.anyKeyDown then t[#t + 1] = 'any' end
                if I.GetMouseButtonUp(0) then t[#t + 1] = 'mouseUp' end
                if I.touchCount > 0 then t[#t + 1] = 'touch' .. I.GetTouch(0).phase end
                if base and #t > 0 then
                    log[#log + 1] = (Time.frameCount - base) .. ':' .. table.concat(t, ',')
                end
                text = table.concat(log, ' ')
            end)
        end
    )");
    // Each line is a frame number followed by an action. The numbers count from the moment of
    // attaching, which is why `base` is taken right after it, before the next Step.
    engine::InputScript::Parse("2 keydown Escape\n"
                               "4 keyup Escape\n"
                               "5 keydown Left\n5 keyup Left\n"
                               "6 down 10 20\n7 move 12 20\n8 up 12 20\n",
                               "session.txt")
        .Attach(session_->GetEngine());
    lua_->GetState()->DoString("base = Time.frameCount", "base.lua");
    // The last event belongs to frame 8, so the ninth frame shows that nothing is reported after
    // the release.
    for (int i = 0; i < 9; ++i) Step();
    DefineGetter();
    // In frame 5 the left key goes down and up, so both edges are reported but not the held state.
    // Frame 6 shows that a pointer press counts for anyKeyDown. The touch phases are 0 on press, 1
    // on move and 3 on release.
    EXPECT_EQ(Global<std::string>("text"),
              "2:EscDown,EscHeld,any 3:EscHeld 4:EscUp 5:LeftDown,LeftUp,any "
              "6:any,touch0 7:touch1 8:mouseUp,touch3");
    // Keys reported between frames, as tests and tools do, count for the next frame.
    engine::Keyboard::Press(engine::KeyCode::Tab);
    engine::Keyboard::Release(engine::KeyCode::Tab);
    Step();
    // Asked after the frame has ended, the queries still answer for that frame: Tab went down and
    // up in it and is no longer held.
    lua_->GetState()->DoString(
        "tab = engine.Input.GetKeyDown(engine.KeyCode.Tab) and "
        "engine.Input.GetKeyUp(engine.KeyCode.Tab) and not engine.Input.GetKey(engine.KeyCode.Tab)",
        "tab.lua");
    EXPECT_TRUE(Global<bool>("tab"));
}

TEST_F(LuaHostTest, QualityLevelsSetWhetherFramesWaitForTheDisplay) {
    // Each snapshot is written as level/vSyncCount. The three refused calls go through pcall, so
    // main carries on and `after` can show the settings once they have failed.
    Start(R"(
        function main()
            local Q = engine.QualitySettings
            names = table.concat(Q.names, ',')
            start = Q.GetQualityLevel() .. '/' .. Q.vSyncCount
            Q.SetQualityLevel(1, true)
            high = Q.GetQualityLevel() .. '/' .. Q.vSyncCount
            Q.vSyncCount = 2
            own = Q.GetQualityLevel() .. '/' .. Q.vSyncCount
            refused = {}
            for _, f in ipairs({ function() Q.vSyncCount = -1 end, function() Q.vSyncCount = 5 end,
                                 function() Q.SetQualityLevel(2) end }) do
                refused[#refused + 1] = select(2, pcall(f))
            end
            refused = table.concat(refused, '\n')
            after = Q.GetQualityLevel() .. '/' .. Q.vSyncCount
        end
    )");
    DefineGetter();
    EXPECT_EQ(Global<std::string>("names"), "Low,High");
    EXPECT_EQ(Global<std::string>("start"), "0/0") << "frames do not wait unless asked to";
    // Choosing level 1 also sets vSyncCount to that level's own value, 1, replacing the earlier 0.
    EXPECT_EQ(Global<std::string>("high"), "1/1");
    EXPECT_EQ(Global<std::string>("own"), "1/2") << "vSyncCount alone leaves the level";
    EXPECT_EQ(Global<std::string>("after"), "1/2") << "refused values change nothing";
    EXPECT_EQ(session_->GetEngine().vSyncCount, 2);
    std::string refused = Global<std::string>("refused");
    EXPECT_NE(refused.find("vSyncCount is 0 (do not wait for the display) to 4, not -1"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("not 5"), std::string::npos) << refused;
    // Levels are numbered from 0, so the two names Low and High are levels 0 and 1, and 2 is the
    // first number out of range.
    EXPECT_NE(refused.find("there is no quality level 2"), std::string::npos) << refused;
}

// A list and a dictionary that host code holds: what either side changes, the other sees.
TEST_F(LuaHostTest, HostCollectionsAreLiveOnBothSides) {
    // `take` keeps both objects in the global `kept`, so a later `look` reads the same collections
    // and not a snapshot. Assigning to the position one past the end appends.
    Start(R"(
        function main() end
        function take(list, dict)
            list[#list + 1] = 'from script'
            list:Insert(1, 'first')
            dict.gold = 10
            dict[7] = 'seven'
            kept = { list = list, dict = dict }
        end
        function look()
            local seen = {}
            for i, v in ipairs(kept.list) do seen[#seen + 1] = i .. '=' .. tostring(v) end
            for k, v in pairs(kept.dict) do seen[#seen + 1] = tostring(k) .. ':' .. tostring(v) end
            return table.concat(seen, ' ') .. ' #' .. #kept.list .. '/' .. #kept.dict
        end
    )");
    // The test holds both collections in shared pointers to its end, so they are still alive when
    // `look` reads them through `kept`.
    auto list = std::make_shared<engine::HostList>(engine::ValueList{engine::Value("host")});
    auto dict = std::make_shared<engine::HostDictionary>();
    dict->Set(engine::Value("level"), engine::Value(3));
    Util::CallLuaFunction("take", engine::Value(list.get()), engine::Value(dict.get()));
    // The list starts as {host}, becomes {host, from script} after the append, and {first, host,
    // from script} after the insert at position 1.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(1).AsString(), "first");
    EXPECT_EQ(list->Get(3).AsString(), "from script");
    EXPECT_EQ(dict->Get(engine::Value("gold")).AsInteger(), 10);
    // Positions start at 1 on the host side too, so this removes "host" and moves "from script" to
    // position 2.
    list->RemoveAt(2);
    dict->Remove(engine::Value("level"));
    // Replaces the value that the script stored under 7 instead of adding an entry, so the
    // dictionary is left with two keys, gold and 7.
    dict->Set(engine::Value(7.0), engine::Value("SEVEN"));  // 7 and 7.0 are one key
    EXPECT_EQ(Util::InvokeLuaFunction<std::string>("look"),
              "1=first 2=from script gold:10 7:SEVEN #2/2");
}

TEST_F(LuaHostTest, HostCollectionsBehaveAsScriptsExpectAndRefuseWhatTheyCannotHold) {
    // `add` appends each result as text, so the test compares one joined string in the order of
    // the calls. The error functions run last and work on the list of two items that is left by
    // then.
    Start(R"(
        function main()
            local L, D = engine.List, engine.Dictionary
            local l = L.New({ 'a', 'b', 'c', 'b' })
            local r = {}
            local function add(x) r[#r + 1] = tostring(x) end
            add(l.Count); add(#l); add(l[2]); add(l[9])
            add(l:IndexOf('b')); add(l:IndexOf('z')); add(l:Contains('c'))
            add(l:Remove('b')); add(table.concat(l:ToTable(), ''))
            l:RemoveAt(1); l[1] = 'B'; add(table.concat(l:ToTable(), ''))
            local n = L.New({ 1, 2.0, Vector3.New(1, 2, 3) })
            add(n:Contains(2)); add(n:Contains(Vector3.New(1, 2, 3))); add(n:Contains(Vector3.one))
            local d = D.New()
            d.Count2 = 'x'; d:Set('Count', 'entry')
            add(d.Count); add(d:Get('Count')); add(d.Count2)
            d.Count2 = nil
            add(d:ContainsKey('Count2')); add(d:ContainsValue('entry')); add(d.missing)
            results = table.concat(r, ',')
            errors = {}
            for _, f in ipairs({
                function() l[5] = 'x' end,
                function() l:Insert(0, 'x') end,
                function() l:Get(1.5) end,
                function() d:Add('Count', 'again') end,
                function() d[{}] = 1 end,
                function() d:Set(nil, 1) end,
            }) do
                errors[#errors + 1] = select(2, pcall(f))
            end
            errors = table.concat(errors, '\n')
        end
    )");
    DefineGetter();
    // Remove('b') takes out only the first match, so a,b,c,b becomes acb. RemoveAt(1) leaves cb,
    // and setting position 1 gives Bb. IndexOf returns 0 for a missing item, and vectors are
    // compared by value. d.Count is the number of entries, 2, even though a key 'Count' exists;
    // Get reaches that entry.
    EXPECT_EQ(Global<std::string>("results"),
              "4,4,b,nil,2,0,true,true,acb,Bb,true,true,false,2,entry,x,false,true,nil");
    std::string errors = Global<std::string>("errors");
    // Position 3 is allowed in a list of two because it appends, hence the range 1..3. Each text
    // is searched for on its own, so the order of the messages is not checked.
    for (const char* expected :
         {"List.Set: position 5 is outside 1..3 of a list of 2",
          "List.Insert: position 0 is outside 1..3", "List.Get: argument 1 (index): expected an integer",
          "Dictionary.Add: the key is there already",
          "a dictionary key is a string, a number, a boolean or a host object",
          "a dictionary key cannot be nil"})
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << "\n" << errors;
}

}  // namespace
