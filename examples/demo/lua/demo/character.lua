-- The demo's character: a skeleton that changes what it does when tapped, with sparkles at
-- its feet.
local character = {}

character.MOVES = {"idle", "wave", "jump"}

-- Shows the character in the popup layer (or under `parent`) and returns its node.
function character.show(parent)
    local assets = MgrUtil.GetAssetGameMgr()
    local node = Util.AddChild(parent or MgrUtil.GetDepthGameMgr().UIPopup,
                               assets:LoadAsset("hero/hero.prefab"))
    local ctl = node:GetComponent("SkelvController")
    ctl.Skelv.AnimationState.defaultMix = 0.2
    local current = 1
    ctl.onEvent = function(entry, event)
        print(("the character's %s: %s"):format(entry.animation.name, event.name))
    end
    LuaListener.Get(node).onClick = function()
        current = current % #character.MOVES + 1
        local move = character.MOVES[current]
        if move == "jump" then
            -- A jump is one leap, then back to standing.
            ctl:Play("jump", false)
            ctl:AddAnim("idle", true, 0)
        else
            ctl:Play(move, true)
        end
        print("the character now plays " .. move)
    end
    return node
end

return character
