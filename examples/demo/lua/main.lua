-- The demo's entry. The host runs this file once its resources are current and calls main.
local greeting = require "demo.greeting"
local network = require "demo.network"
local listscreen = require "demo.listscreen"

function main()
    print("hello from Lua: " .. greeting.text())
    local text = MgrUtil.GetAssetGameMgr():LoadText("texts/greeting.txt")
    print("the bundle says: " .. text.text)
    print(("runtime %s, data folder %s"):format(jit and jit.version or _VERSION, GameConst.DataPath))
    -- Music under the list; its rows click through the audio manager's default sound.
    MgrUtil.GetAudioGameMgr():PlayMusic("Audio/Music/theme.mp3", 0.6)
    listscreen.show()
    print(("the list screen shows %d entries"):format(listscreen.COUNT))

    local frames = 0
    UpdateBeat:Add(function() frames = frames + 1 end)
    coroutine.start(function()
        coroutine.wait(1)
        print(("one second later: %d frames have run"):format(frames))
    end)

    -- The demo's tool names a game server in the remote configuration; a bare run has none.
    -- The network manager is initialised after main returns, so connect a frame later.
    local host, port = GameConfig.Get("DemoGameServer", ""):match("^(.-):(%d+)$")
    if host then
        coroutine.start(function()
            coroutine.step()
            network.run(host, tonumber(port))
        end)
    end
end

function pause()
    print("the game was paused")
end

function resume()
    print("the game resumed")
end
