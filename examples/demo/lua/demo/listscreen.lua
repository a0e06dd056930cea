-- The demo's first screen: a scrolling list of ten thousand entries shown by a dozen reused rows.
local effectspage = require "demo.effectspage"

local listscreen = {}

listscreen.COUNT = 10000

local function describe(index)
    return ("Entry %d"):format(index), ("#%05d"):format(index * 7919 % 100000)
end

-- Shows the screen in the module layer (or under `parent`) and returns its node.
function listscreen.show(parent, count)
    -- Very tall screens keep their content clear of the bands at the top and bottom.
    MgrUtil.GetDepthGameMgr():Adjust(1400)
    local assets = MgrUtil.GetAssetGameMgr()
    local screen = Util.AddChild(parent or MgrUtil.GetDepthGameMgr().UIModule,
                                 assets:LoadAsset("ui/listscreen.prefab"))
    local layout = Util.Find(screen, "Scroll/Content"):GetComponent("UILayout")
    layout.onCreate = function(row)
        LuaListener.Get(row).onClick = function(node)
            print("tapped " .. node:Find("Label"):GetComponent("Text").text)
        end
    end
    layout.onUpdate = function(item, index)
        local label, detail = describe(index)
        item:Find("Label"):GetComponent("Text").text = label
        item:Find("Detail"):GetComponent("Text").text = detail
    end
    layout:SetDataCount(count or listscreen.COUNT)
    LuaListener.Get(Util.Find(screen, "Header/EffectsButton")).onClick = function()
        screen:SetActive(false)
        effectspage.show(parent, function() screen:SetActive(true) end)
    end
    return screen
end

return listscreen
