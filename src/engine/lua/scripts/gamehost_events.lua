-- Frame events. Each beat is a callable table of handlers: the host's per-frame driver calls
-- UpdateBeat(deltaTime, unscaledDeltaTime), LateUpdateBeat() and FixedUpdateBeat(fixedDeltaTime).
-- A handler added with an owner is called as handler(owner, ...), otherwise as handler(...).
-- One failing handler is reported and does not keep the others from running.

local traceback = debug.traceback

local Event = {}
Event.__index = Event

local function report(err)
    engine.Debug.LogError(traceback(tostring(err), 2))
end

function Event.new(name)
    return setmetatable({ name = name, handlers = {}, adding = {}, removing = {}, running = false },
        Event)
end

local function indexOf(list, fn, owner)
    for i = 1, #list do
        local h = list[i]
        if h.fn == fn and h.owner == owner then return i end
    end
    return nil
end

function Event:Add(fn, owner)
    assert(type(fn) == "function", self.name .. ":Add needs a function")
    if self.running then
        self.adding[#self.adding + 1] = { fn = fn, owner = owner }
    elseif not indexOf(self.handlers, fn, owner) then
        self.handlers[#self.handlers + 1] = { fn = fn, owner = owner }
    end
end

-- Removing while the beat runs takes effect at once: the removed handler is not called again.
function Event:Remove(fn, owner)
    local i = indexOf(self.handlers, fn, owner)
    if i then
        if self.running then
            self.handlers[i].removed = true
            self.removing[#self.removing + 1] = self.handlers[i]
        else
            table.remove(self.handlers, i)
        end
    end
    local j = indexOf(self.adding, fn, owner)
    if j then table.remove(self.adding, j) end
end

function Event:Count()
    return #self.handlers + #self.adding
end

function Event:Clear()
    self.handlers, self.adding, self.removing = {}, {}, {}
end

function Event:__call(...)
    self.running = true
    local handlers = self.handlers
    for i = 1, #handlers do
        local h = handlers[i]
        if not h.removed then
            if h.owner ~= nil then
                xpcall(h.fn, report, h.owner, ...)
            else
                xpcall(h.fn, report, ...)
            end
        end
    end
    self.running = false
    for _, h in ipairs(self.removing) do
        local i = indexOf(self.handlers, h.fn, h.owner)
        if i then table.remove(self.handlers, i) end
    end
    self.removing = {}
    for _, h in ipairs(self.adding) do
        if not indexOf(self.handlers, h.fn, h.owner) then self.handlers[#self.handlers + 1] = h end
    end
    self.adding = {}
end

-- xpcall with extra arguments is a LuaJIT extension; keep it explicit in one place.
assert(select("#", xpcall(function(a) return a end, report, 1)) == 2,
    "the runtime's xpcall does not pass arguments")

Time = { deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0, time = 0, frameCount = 0 }

local update = Event.new("UpdateBeat")
UpdateBeat = update
LateUpdateBeat = Event.new("LateUpdateBeat")
FixedUpdateBeat = Event.new("FixedUpdateBeat")

-- The update beat also keeps Time current, before any handler runs.
setmetatable(update, {
    __index = Event,
    __call = function(self, deltaTime, unscaledDeltaTime)
        Time.deltaTime = deltaTime
        Time.unscaledDeltaTime = unscaledDeltaTime
        Time.time = Time.time + deltaTime
        Time.frameCount = Time.frameCount + 1
        return Event.__call(self, deltaTime, unscaledDeltaTime)
    end,
})
setmetatable(FixedUpdateBeat, {
    __index = Event,
    __call = function(self, fixedDeltaTime)
        Time.fixedDeltaTime = fixedDeltaTime
        return Event.__call(self, fixedDeltaTime)
    end,
})

event = Event.new
return Event
