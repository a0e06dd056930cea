-- Host lists and dictionaries read like tables: list[i] from 1, list[#list + 1] = v, dict[key],
-- dict[key] = nil to remove, #list, and pairs / ipairs over both. A key named like a member
-- (dict.Count) reads the member; dict:Get('Count') reads the entry.
local List, Dictionary = engine.List, engine.Dictionary
local type, getmetatable, rawpairs, rawipairs = type, getmetatable, pairs, ipairs

local function count(self) return self.Count end

do
    local mt = getmetatable(List.New())
    local index, newindex = mt.__index, mt.__newindex
    local get, set = List.Get, List.Set
    mt.__index = function(self, k)
        if type(k) == 'number' then
            if k >= 1 and k <= self.Count then return get(self, k) end
            return nil
        end
        return index(self, k)
    end
    mt.__newindex = function(self, k, v)
        if type(k) == 'number' then return set(self, k, v) end
        return newindex(self, k, v)
    end
    mt.__len = count
    -- Live: an item added during the walk is reached, one removed is not.
    local function walk(self)
        local i = 0
        return function()
            i = i + 1
            if i <= self.Count then return i, get(self, i) end
        end, self, nil
    end
    mt.__ipairs, mt.__pairs = walk, walk
end

do
    local mt = getmetatable(Dictionary.New())
    local index, newindex = mt.__index, mt.__newindex
    local get, set, has = Dictionary.Get, Dictionary.Set, Dictionary.ContainsKey
    local members = { Count = true, Keys = true, Values = true }
    mt.__index = function(self, k)
        local v = index(self, k)
        if v ~= nil then return v end
        return get(self, k)
    end
    mt.__newindex = function(self, k, v)
        if members[k] then return newindex(self, k, v) end
        return set(self, k, v)
    end
    mt.__len = count
    -- Over the keys as they were when the walk began; an entry removed meanwhile is skipped.
    mt.__pairs = function(self)
        local keys, i = self.Keys, 0
        return function()
            while true do
                i = i + 1
                local k = keys[i]
                if k == nil then return nil end
                if has(self, k) then return k, get(self, k) end
            end
        end, self, nil
    end
end

-- The runtime's pairs and ipairs know nothing of metamethods on host objects.
local function honouring(event, raw)
    return function(t)
        if type(t) == 'userdata' then
            local mt = getmetatable(t)
            local walk = mt and mt[event]
            if walk then return walk(t) end
        end
        return raw(t)
    end
end
pairs, ipairs = honouring('__pairs', rawpairs), honouring('__ipairs', rawipairs)
