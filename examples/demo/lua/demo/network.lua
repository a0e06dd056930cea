-- The demo's game-server round trip: connect to the host and port it is given, send one
-- message built with ByteBuffer, print the reply and disconnect. Start a server for it with
-- `gamehost gameserver --port 9100`.
local demo = {}

local function say(text)
    print("network demo: " .. text)
end

-- `done`, when given, is called once the round trip is over, whichever way it ended.
function demo.run(host, port, done)
    local mgr = MgrUtil.GetNetGameMgr()
    local finished = false
    local function finish(text)
        if finished then return end
        finished = true
        say(text)
        if done then done() end
    end

    network = network or {}
    function network.onconnected()
        say(("connected to %s:%d"):format(host, port))
        local message = ByteBuffer.New()
        message:WriteString("ping")
        mgr:SendMessage(message)
        say("sent ping")
    end
    function network.onmessage(body)
        local reply = ByteBuffer.New(body)
        say("the server replied " .. reply:ReadString())
        mgr:Disconnect()
    end
    -- Closing the connection ourselves ends it as an exception.
    function network.onexception() finish("disconnected") end
    function network.ondisconnected() finish("the server closed the connection") end
    function network.onconnectfailed() finish(("could not connect to %s:%d"):format(host, port)) end

    say(("connecting to %s:%d"):format(host, port))
    mgr:Connect(host, port)
end

return demo
