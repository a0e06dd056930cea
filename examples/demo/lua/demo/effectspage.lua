-- The demo's page of effects: a gradient and an outlined title, a hexagon chart, a scratch card
-- and a tutorial spotlight that closes in on the button it points at.
local effectspage = {}

-- Per-axis scores of the chart, one per corner of the hexagon (the last closes the shape).
effectspage.SCORES = {1, 0.8, 0.55, 0.9, 0.65, 0.75, 1}

-- Shows the page in the module layer (or under `parent`) and returns its node; its Back button
-- hides it and calls `onBack`.
function effectspage.show(parent, onBack)
    local depth = MgrUtil.GetDepthGameMgr()
    local page = Util.AddChild(parent or depth.UIModule,
                               MgrUtil.GetAssetGameMgr():LoadAsset("ui/effectspage.prefab"))
    Util.Find(page, "Chart"):GetComponent("UIMeshPolygon"):DrawPolygon(6, effectspage.SCORES, 0)
    local card = Util.Find(page, "Card"):GetComponent("UIScrapeImage")
    card.onFinish = function()
        Util.LogUI("scratch card: 100 gems won")
        print("the scratch card is scratched")
    end
    local spotlight = Util.Find(page, "Spotlight"):GetComponent("UIHollowMask")
    spotlight:Set(Util.Find(page, "Target"), 0)
    spotlight:Play()
    LuaListener.Get(Util.Find(page, "Back")).onClick = function()
        page:SetActive(false)
        if onBack then onBack() end
    end
    return page
end

return effectspage
