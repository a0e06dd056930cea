-- The demo's page of widgets: a bar filling, a number rolling, paged cards, a dropdown, trailing
-- dots, a spinning marker and a text field.
local widgetscreen = {}

function widgetscreen.show(parent)
    local assets = MgrUtil.GetAssetGameMgr()
    local screen = Util.AddChild(parent or MgrUtil.GetDepthGameMgr().UIModule,
                                 assets:LoadAsset("ui/widgetscreen.prefab"))
    local bar = Util.Find(screen, "Progress"):GetComponent("UIProgressBar")
    bar:ChangeValueToText(0, 100)
    bar:TweenToValue(1, 2)

    local pages = Util.Find(screen, "Pages"):GetComponent("UIScrollPage")
    pages.onFinish = function(page) print("page " .. page) end
    -- The roller and the pages measure themselves when they start; they move a moment later
    -- (the roller's passing digits are random, so a first frame shows none of them).
    coroutine.start(function()
        coroutine.wait(0.3)
        Util.Find(screen, "Number"):GetComponent("UIScrollNumber"):Play(7, function()
            print("the number stopped at 7")
        end)
        pages:MoveToPage(2)
    end)

    local pick = Util.Find(screen, "Pick"):GetComponent("UIDropdown")
    for _, name in ipairs({"Sword", "Shield", "Potion"}) do pick:AddOption(name, nil) end
    pick:Refresh()
    pick:AddEvent(function(index) print("picked option " .. index) end,
                  function(text) print("listed " .. text) end)

    Util.RotateTo(Util.Find(screen, "Marker"), {0, 0, -360}, 2, true)
    Util.Find(screen, "Field"):GetComponent("InputField").text = "Hero"
    return screen
end

return widgetscreen
