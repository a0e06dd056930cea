-- Cooperative routines driven by the update beat: coroutine.start runs a function as a routine
-- that may call coroutine.wait(seconds) or coroutine.step(frames) to let frames pass.
-- An error inside a routine is reported with its traceback and ends that routine only.

local create, resume, running, yield, status = coroutine.create, coroutine.resume,
    coroutine.running, coroutine.yield, coroutine.status

local waiting = {}  -- routine -> { seconds = left } or { frames = left }

local function report(co, err)
    engine.Debug.LogError(debug.traceback(co, tostring(err)))
end

local function go(co, ...)
    local ok, err = resume(co, ...)
    if not ok then
        waiting[co] = nil
        report(co, err)
    elseif status(co) == "dead" then
        waiting[co] = nil
    end
end

local function tick(deltaTime)
    local ready = {}
    for co, w in pairs(waiting) do
        if w.seconds then
            w.seconds = w.seconds - deltaTime
            if w.seconds <= 0 then ready[#ready + 1] = co end
        else
            w.frames = w.frames - 1
            if w.frames <= 0 then ready[#ready + 1] = co end
        end
    end
    for _, co in ipairs(ready) do
        waiting[co] = nil
        go(co)
    end
end

function coroutine.start(fn, ...)
    local co = create(fn)
    go(co, ...)
    return co
end

local function suspend(w)
    local co = running()
    assert(co, "coroutine.wait and coroutine.step must be called inside a routine")
    waiting[co] = w
    return yield()
end

function coroutine.wait(seconds)
    return suspend({ seconds = seconds })
end

function coroutine.step(frames)
    return suspend({ frames = frames or 1 })
end

-- Waits inside a routine until a web request (engine.WebRequest.Get/Post) is done, aborting
-- it after `timeout` seconds when one is given; gives back the request.
function coroutine.www(request, timeout)
    local waited = 0
    while not request.isDone do
        if timeout and waited >= timeout then
            request:Abort()
            break
        end
        suspend({ frames = 1 })
        waited = waited + Time.unscaledDeltaTime
    end
    while not request.isDone do suspend({ frames = 1 }) end
    return request
end

function coroutine.stop(co)
    waiting[co] = nil
end

UpdateBeat:Add(tick)
