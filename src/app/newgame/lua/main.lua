-- The game's entry: the host runs this file once the resources are current, then calls main.
-- `gamehost dev . --watch --window` runs it and restarts it whenever a script is saved.

function main()
    local layers = MgrUtil.GetDepthGameMgr()
    local screen = Util.AddChild(layers.UIModule, MgrUtil.GetAssetGameMgr():LoadAsset("ui/hello.prefab"))
    Util.Find(screen, "Title"):GetComponent("Text").text = "Hello from gamehost"
    print("the hello screen is open")
end

function pause()
end

function resume()
end
