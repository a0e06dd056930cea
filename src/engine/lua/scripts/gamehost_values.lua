-- The engine's value types for scripts: Vector2, Vector3, Vector4, Quaternion, Color, Rect,
-- Bounds and RectOffset. A value is a plain table of its fields ({x = 1, y = 2, z = 3}) whose
-- metatable is its class table, so field reads cost what any table read costs and the host
-- reads and writes the fields directly. The host makes and marks the class tables before this
-- runs; here they get their constructors, constants, operations and computed properties.
--
-- Values are copied when they cross into the host: node.localPosition.x = 1 changes a copy,
-- node.localPosition = v sets the node's. Constants (Vector3.zero) are fresh values at every
-- read, so changing one never changes the next.

local sqrt, abs, min, max, floor = math.sqrt, math.abs, math.min, math.max, math.floor
local sin, cos, acos, asin, atan2 = math.sin, math.cos, math.acos, math.asin, math.atan2
local setmetatable, rawget, rawset, type, format = setmetatable, rawget, rawset, type, string.format
local rad, deg = math.pi / 180, 180 / math.pi
local epsilon = 1e-5

local function clamp01(t)
    if t < 0 then return 0 elseif t > 1 then return 1 end
    return t
end

-- Class tables: methods by name, computed properties in `getters`, constants in `constants`
-- (constructors of fresh values). `Type(...)` is `Type.New(...)`.
local function define(class, getters, constants)
    -- Kept where the annotations generator finds them.
    class.__getters, class.__constants = getters, constants
    class.__index = function(t, k)
        local m = rawget(class, k)
        if m ~= nil then return m end
        local g = getters[k]
        if g then return g(t) end
        return nil
    end
    setmetatable(class, {
        __call = function(_, ...) return class.New(...) end,
        __index = function(_, k)
            local c = constants[k]
            if c then return c() end
            return nil
        end,
    })
end

local function number(v, what)
    if type(v) ~= "number" then
        error(what .. ": expected a number, got " .. type(v), 3)
    end
    return v
end

local function fmt(x)
    return format("%g", x)
end

------------------------------------------------------------------------------- Vector3
local Vector3 = Vector3
local v3getters, v3constants = {}, {}

local function v3(x, y, z)
    return setmetatable({ x = x, y = y, z = z }, Vector3)
end

function Vector3.New(x, y, z)
    return v3(number(x or 0, "Vector3.New"), number(y or 0, "Vector3.New"),
        number(z or 0, "Vector3.New"))
end
function Vector3:Set(x, y, z)
    self.x, self.y, self.z = x or 0, y or 0, z or 0
    return self
end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b)
    return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x)
end
function Vector3.SqrMagnitude(a) return a.x * a.x + a.y * a.y + a.z * a.z end
function Vector3.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
function Vector3.Distance(a, b)
    local x, y, z = a.x - b.x, a.y - b.y, a.z - b.z
    return sqrt(x * x + y * y + z * z)
end
-- A new vector of length 1 in the same direction; the zero vector for a tiny one.
function Vector3.Normalize(a)
    local m = sqrt(a.x * a.x + a.y * a.y + a.z * a.z)
    if m > epsilon then return v3(a.x / m, a.y / m, a.z / m) end
    return v3(0, 0, 0)
end
-- Normalises the vector itself.
function Vector3:SetNormalize()
    local n = Vector3.Normalize(self)
    self.x, self.y, self.z = n.x, n.y, n.z
    return self
end
function Vector3.LerpUnclamped(a, b, t)
    return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Lerp(a, b, t) return Vector3.LerpUnclamped(a, b, clamp01(t)) end
-- The angle between two directions, in degrees.
function Vector3.Angle(from, to)
    local d = sqrt(Vector3.SqrMagnitude(from) * Vector3.SqrMagnitude(to))
    if d < 1e-15 then return 0 end
    local c = Vector3.Dot(from, to) / d
    return acos(max(-1, min(1, c))) * deg
end
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Max(a, b) return v3(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z)) end
function Vector3.Min(a, b) return v3(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z)) end
function Vector3.ClampMagnitude(a, length)
    local m = Vector3.Magnitude(a)
    if m > length then return a * (length / m) end
    return a:Clone()
end
function Vector3.MoveTowards(current, target, maxDelta)
    local d = target - current
    local m = d:Magnitude()
    if m <= maxDelta or m < epsilon then return target:Clone() end
    return current + d * (maxDelta / m)
end
function Vector3.Project(a, normal)
    local n = Vector3.SqrMagnitude(normal)
    if n < 1e-15 then return v3(0, 0, 0) end
    return normal * (Vector3.Dot(a, normal) / n)
end
function Vector3.ProjectOnPlane(a, planeNormal) return a - Vector3.Project(a, planeNormal) end
function Vector3.Reflect(direction, normal)
    return direction - normal * (2 * Vector3.Dot(normal, direction))
end
-- Interpolates direction by angle and length linearly, clamped to [0, 1].
function Vector3.SlerpUnclamped(a, b, t)
    local ma, mb = a:Magnitude(), b:Magnitude()
    if ma < epsilon or mb < epsilon then return Vector3.LerpUnclamped(a, b, t) end
    local da, db = a / ma, b / mb
    local c = max(-1, min(1, Vector3.Dot(da, db)))
    local length = ma + (mb - ma) * t
    if c > 1 - epsilon then return Vector3.LerpUnclamped(da, db, t):SetNormalize() * length end
    local axis
    if c < -1 + epsilon then
        -- Opposite directions: any axis at right angles will do.
        axis = Vector3.Cross(da, abs(da.x) < 0.9 and v3(1, 0, 0) or v3(0, 1, 0)):SetNormalize()
    else
        axis = Vector3.Cross(da, db):SetNormalize()
    end
    local q = Quaternion.AngleAxis(acos(c) * deg * t, axis)
    return (q * da) * length
end
function Vector3.Slerp(a, b, t) return Vector3.SlerpUnclamped(a, b, clamp01(t)) end
function Vector3.Equals(a, b)
    local x, y, z = a.x - b.x, a.y - b.y, a.z - b.z
    return x * x + y * y + z * z < 1e-10
end
function Vector3.ToString(a) return "(" .. fmt(a.x) .. ", " .. fmt(a.y) .. ", " .. fmt(a.z) .. ")" end

Vector3.__tostring = Vector3.ToString
Vector3.__eq = Vector3.Equals
Vector3.__add = function(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__unm = function(a) return v3(-a.x, -a.y, -a.z) end
Vector3.__mul = function(a, b)
    if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
    if type(b) == "number" then return v3(a.x * b, a.y * b, a.z * b) end
    return v3(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, d) return v3(a.x / d, a.y / d, a.z / d) end

v3getters.magnitude = Vector3.Magnitude
v3getters.sqrMagnitude = Vector3.SqrMagnitude
v3getters.normalized = Vector3.Normalize
v3constants.zero = function() return v3(0, 0, 0) end
v3constants.one = function() return v3(1, 1, 1) end
v3constants.up = function() return v3(0, 1, 0) end
v3constants.down = function() return v3(0, -1, 0) end
v3constants.left = function() return v3(-1, 0, 0) end
v3constants.right = function() return v3(1, 0, 0) end
v3constants.forward = function() return v3(0, 0, 1) end
v3constants.back = function() return v3(0, 0, -1) end
define(Vector3, v3getters, v3constants)

------------------------------------------------------------------------------- Vector2
local Vector2 = Vector2
local v2getters, v2constants = {}, {}

local function v2(x, y)
    return setmetatable({ x = x, y = y }, Vector2)
end

function Vector2.New(x, y)
    return v2(number(x or 0, "Vector2.New"), number(y or 0, "Vector2.New"))
end
function Vector2:Set(x, y)
    self.x, self.y = x or 0, y or 0
    return self
end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.SqrMagnitude(a) return a.x * a.x + a.y * a.y end
function Vector2.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y) end
function Vector2.Distance(a, b)
    local x, y = a.x - b.x, a.y - b.y
    return sqrt(x * x + y * y)
end
function Vector2.Normalize(a)
    local m = sqrt(a.x * a.x + a.y * a.y)
    if m > epsilon then return v2(a.x / m, a.y / m) end
    return v2(0, 0)
end
function Vector2:SetNormalize()
    local n = Vector2.Normalize(self)
    self.x, self.y = n.x, n.y
    return self
end
function Vector2.LerpUnclamped(a, b, t) return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Lerp(a, b, t) return Vector2.LerpUnclamped(a, b, clamp01(t)) end
function Vector2.Angle(from, to)
    local d = sqrt(Vector2.SqrMagnitude(from) * Vector2.SqrMagnitude(to))
    if d < 1e-15 then return 0 end
    return acos(max(-1, min(1, Vector2.Dot(from, to) / d))) * deg
end
-- The signed angle from one direction to another, counter-clockwise positive.
function Vector2.SignedAngle(from, to)
    local a = Vector2.Angle(from, to)
    return (from.x * to.y - from.y * to.x) < 0 and -a or a
end
function Vector2.Scale(a, b) return v2(a.x * b.x, a.y * b.y) end
function Vector2.Max(a, b) return v2(max(a.x, b.x), max(a.y, b.y)) end
function Vector2.Min(a, b) return v2(min(a.x, b.x), min(a.y, b.y)) end
function Vector2.ClampMagnitude(a, length)
    local m = Vector2.Magnitude(a)
    if m > length then return a * (length / m) end
    return a:Clone()
end
function Vector2.MoveTowards(current, target, maxDelta)
    local d = target - current
    local m = d:Magnitude()
    if m <= maxDelta or m < epsilon then return target:Clone() end
    return current + d * (maxDelta / m)
end
function Vector2.Reflect(direction, normal)
    return direction - normal * (2 * Vector2.Dot(normal, direction))
end
function Vector2.Perpendicular(a) return v2(-a.y, a.x) end
function Vector2.Equals(a, b)
    local x, y = a.x - b.x, a.y - b.y
    return x * x + y * y < 1e-10
end
function Vector2.ToString(a) return "(" .. fmt(a.x) .. ", " .. fmt(a.y) .. ")" end

Vector2.__tostring = Vector2.ToString
Vector2.__eq = Vector2.Equals
Vector2.__add = function(a, b) return v2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return v2(a.x - b.x, a.y - b.y) end
Vector2.__unm = function(a) return v2(-a.x, -a.y) end
Vector2.__mul = function(a, b)
    if type(a) == "number" then return v2(b.x * a, b.y * a) end
    if type(b) == "number" then return v2(a.x * b, a.y * b) end
    return v2(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, d) return v2(a.x / d, a.y / d) end

v2getters.magnitude = Vector2.Magnitude
v2getters.sqrMagnitude = Vector2.SqrMagnitude
v2getters.normalized = Vector2.Normalize
v2constants.zero = function() return v2(0, 0) end
v2constants.one = function() return v2(1, 1) end
v2constants.up = function() return v2(0, 1) end
v2constants.down = function() return v2(0, -1) end
v2constants.left = function() return v2(-1, 0) end
v2constants.right = function() return v2(1, 0) end
define(Vector2, v2getters, v2constants)

------------------------------------------------------------------------------- Vector4
local Vector4 = Vector4
local v4getters, v4constants = {}, {}

local function v4(x, y, z, w)
    return setmetatable({ x = x, y = y, z = z, w = w }, Vector4)
end

function Vector4.New(x, y, z, w)
    return v4(number(x or 0, "Vector4.New"), number(y or 0, "Vector4.New"),
        number(z or 0, "Vector4.New"), number(w or 0, "Vector4.New"))
end
function Vector4:Set(x, y, z, w)
    self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 0
    return self
end
function Vector4:Get() return self.x, self.y, self.z, self.w end
function Vector4:Clone() return v4(self.x, self.y, self.z, self.w) end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.SqrMagnitude(a) return Vector4.Dot(a, a) end
function Vector4.Magnitude(a) return sqrt(Vector4.Dot(a, a)) end
function Vector4.Distance(a, b) return Vector4.Magnitude(a - b) end
function Vector4.Normalize(a)
    local m = Vector4.Magnitude(a)
    if m > epsilon then return a / m end
    return v4(0, 0, 0, 0)
end
function Vector4.LerpUnclamped(a, b, t)
    return v4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
        a.w + (b.w - a.w) * t)
end
function Vector4.Lerp(a, b, t) return Vector4.LerpUnclamped(a, b, clamp01(t)) end
function Vector4.Scale(a, b) return v4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w) end
function Vector4.Max(a, b) return v4(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z), max(a.w, b.w)) end
function Vector4.Min(a, b) return v4(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z), min(a.w, b.w)) end
function Vector4.Project(a, b)
    local n = Vector4.Dot(b, b)
    if n < 1e-15 then return v4(0, 0, 0, 0) end
    return b * (Vector4.Dot(a, b) / n)
end
function Vector4.Equals(a, b) return Vector4.SqrMagnitude(a - b) < 1e-10 end
function Vector4.ToString(a)
    return "(" .. fmt(a.x) .. ", " .. fmt(a.y) .. ", " .. fmt(a.z) .. ", " .. fmt(a.w) .. ")"
end

Vector4.__tostring = Vector4.ToString
Vector4.__eq = Vector4.Equals
Vector4.__add = function(a, b) return v4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return v4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__unm = function(a) return v4(-a.x, -a.y, -a.z, -a.w) end
Vector4.__mul = function(a, b)
    if type(a) == "number" then a, b = b, a end
    return v4(a.x * b, a.y * b, a.z * b, a.w * b)
end
Vector4.__div = function(a, d) return v4(a.x / d, a.y / d, a.z / d, a.w / d) end

v4getters.magnitude = Vector4.Magnitude
v4getters.sqrMagnitude = Vector4.SqrMagnitude
v4getters.normalized = Vector4.Normalize
v4constants.zero = function() return v4(0, 0, 0, 0) end
v4constants.one = function() return v4(1, 1, 1, 1) end
define(Vector4, v4getters, v4constants)

------------------------------------------------------------------------------- Quaternion
local Quaternion = Quaternion
local qgetters, qconstants = {}, {}

local function quat(x, y, z, w)
    return setmetatable({ x = x, y = y, z = z, w = w }, Quaternion)
end

local function qmul(a, b)
    return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end

local function normalizeAngle(a)
    a = a % 360
    if a >= 360 - 1e-4 then a = 0 end
    return a
end

function Quaternion.New(x, y, z, w)
    return quat(number(x or 0, "Quaternion.New"), number(y or 0, "Quaternion.New"),
        number(z or 0, "Quaternion.New"), number(w or 1, "Quaternion.New"))
end
function Quaternion:Set(x, y, z, w)
    self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 1
    return self
end
function Quaternion:Clone() return quat(self.x, self.y, self.z, self.w) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
-- A rotation of `angle` degrees about `axis`.
function Quaternion.AngleAxis(angle, axis)
    local n = Vector3.Normalize(axis)
    local h = angle * rad * 0.5
    local s = sin(h)
    return quat(n.x * s, n.y * s, n.z * s, cos(h))
end
-- The rotation by z degrees about the z axis, then x about the x axis, then y about the y axis.
function Quaternion.Euler(x, y, z)
    if type(x) == "table" then x, y, z = x.x, x.y, x.z end
    local hx, hy, hz = x * rad * 0.5, y * rad * 0.5, z * rad * 0.5
    local qx = quat(sin(hx), 0, 0, cos(hx))
    local qy = quat(0, sin(hy), 0, cos(hy))
    local qz = quat(0, 0, sin(hz), cos(hz))
    return qmul(qmul(qy, qx), qz)
end
-- The angles Euler would need to make this rotation, each in [0, 360).
function Quaternion.ToEulerAngles(q)
    local x, y, z, w = q.x, q.y, q.z, q.w
    local m12 = 2 * (y * z - w * x)
    local ex, ey, ez
    if abs(m12) < 0.999999 then
        ex = asin(-m12)
        ey = atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y))
        ez = atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z))
    else
        -- Looking straight up or down: the y and z turns are about the same axis.
        ex = m12 < 0 and math.pi / 2 or -math.pi / 2
        ey = atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z))
        ez = 0
    end
    return v3(normalizeAngle(ex * deg), normalizeAngle(ey * deg), normalizeAngle(ez * deg))
end
function Quaternion:SetEuler(x, y, z)
    local q = Quaternion.Euler(x, y, z)
    self.x, self.y, self.z, self.w = q.x, q.y, q.z, q.w
    return self
end
function Quaternion.Normalize(q)
    local m = sqrt(Quaternion.Dot(q, q))
    if m < epsilon then return quat(0, 0, 0, 1) end
    return quat(q.x / m, q.y / m, q.z / m, q.w / m)
end
function Quaternion.Inverse(q)
    local n = Quaternion.Dot(q, q)
    if n < 1e-15 then return quat(0, 0, 0, 1) end
    return quat(-q.x / n, -q.y / n, -q.z / n, q.w / n)
end
-- The angle between two rotations, in degrees.
function Quaternion.Angle(a, b)
    local d = min(abs(Quaternion.Dot(a, b)), 1)
    if d > 1 - 1e-6 then return 0 end
    return acos(d) * 2 * deg
end
function Quaternion.LerpUnclamped(a, b, t)
    if Quaternion.Dot(a, b) < 0 then b = quat(-b.x, -b.y, -b.z, -b.w) end
    return Quaternion.Normalize(quat(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
        a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t))
end
function Quaternion.Lerp(a, b, t) return Quaternion.LerpUnclamped(a, b, clamp01(t)) end
function Quaternion.SlerpUnclamped(a, b, t)
    local c = Quaternion.Dot(a, b)
    if c < 0 then
        c, b = -c, quat(-b.x, -b.y, -b.z, -b.w)
    end
    if c > 1 - 1e-6 then return Quaternion.LerpUnclamped(a, b, t) end
    local omega = acos(c)
    local s = sin(omega)
    local wa, wb = sin((1 - t) * omega) / s, sin(t * omega) / s
    return quat(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
end
function Quaternion.Slerp(a, b, t) return Quaternion.SlerpUnclamped(a, b, clamp01(t)) end

local function fromAxes(xa, ya, za)
    local m00, m01, m02 = xa.x, ya.x, za.x
    local m10, m11, m12 = xa.y, ya.y, za.y
    local m20, m21, m22 = xa.z, ya.z, za.z
    local trace = m00 + m11 + m22
    if trace > 0 then
        local s = 0.5 / sqrt(trace + 1)
        return quat((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s)
    elseif m00 > m11 and m00 > m22 then
        local s = 2 * sqrt(1 + m00 - m11 - m22)
        return quat(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
    elseif m11 > m22 then
        local s = 2 * sqrt(1 + m11 - m00 - m22)
        return quat((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s)
    end
    local s = 2 * sqrt(1 + m22 - m00 - m11)
    return quat((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s)
end

-- The rotation that turns `from` onto `to`.
function Quaternion.FromToRotation(from, to)
    local a, b = Vector3.Normalize(from), Vector3.Normalize(to)
    local c = Vector3.Dot(a, b)
    if c > 1 - epsilon then return quat(0, 0, 0, 1) end
    if c < -1 + epsilon then
        local axis = Vector3.Cross(a, abs(a.x) < 0.9 and v3(1, 0, 0) or v3(0, 1, 0))
        return Quaternion.AngleAxis(180, axis)
    end
    return Quaternion.AngleAxis(acos(c) * deg, Vector3.Cross(a, b))
end
-- The rotation whose forward (z) axis points along `forward` and whose up is nearest `up`.
function Quaternion.LookRotation(forward, up)
    local z = Vector3.Normalize(forward)
    if z:SqrMagnitude() < epsilon then return quat(0, 0, 0, 1) end
    up = up or v3(0, 1, 0)
    local x = Vector3.Cross(up, z)
    if x:SqrMagnitude() < 1e-10 then return Quaternion.FromToRotation(v3(0, 0, 1), z) end
    x:SetNormalize()
    return fromAxes(x, Vector3.Cross(z, x), z)
end
function Quaternion:SetFromToRotation(from, to)
    local q = Quaternion.FromToRotation(from, to)
    self.x, self.y, self.z, self.w = q.x, q.y, q.z, q.w
    return self
end
function Quaternion.RotateTowards(from, to, maxDegrees)
    local angle = Quaternion.Angle(from, to)
    if angle == 0 then return to:Clone() end
    return Quaternion.SlerpUnclamped(from, to, min(1, maxDegrees / angle))
end
-- The angle in degrees and the axis of the rotation.
function Quaternion.ToAngleAxis(q)
    local n = Quaternion.Normalize(q)
    local w = max(-1, min(1, n.w))
    local angle = 2 * acos(w) * deg
    local s = sqrt(1 - w * w)
    if s < epsilon then return angle, v3(1, 0, 0) end
    return angle, v3(n.x / s, n.y / s, n.z / s)
end
function Quaternion.Equals(a, b) return abs(Quaternion.Dot(a, b)) > 1 - 1e-6 end
function Quaternion.ToString(q)
    return "(" .. fmt(q.x) .. ", " .. fmt(q.y) .. ", " .. fmt(q.z) .. ", " .. fmt(q.w) .. ")"
end

Quaternion.__tostring = Quaternion.ToString
Quaternion.__eq = Quaternion.Equals
-- A rotation times a rotation is both, the right one first; times a vector, the vector turned.
Quaternion.__mul = function(q, b)
    if getmetatable(b) == Quaternion then return qmul(q, b) end
    local ux, uy, uz, w = q.x, q.y, q.z, q.w
    local tx, ty, tz = 2 * (uy * b.z - uz * b.y), 2 * (uz * b.x - ux * b.z), 2 * (ux * b.y - uy * b.x)
    return v3(b.x + w * tx + (uy * tz - uz * ty), b.y + w * ty + (uz * tx - ux * tz),
        b.z + w * tz + (ux * ty - uy * tx))
end
Quaternion.__unm = function(q) return quat(-q.x, -q.y, -q.z, -q.w) end

qgetters.eulerAngles = Quaternion.ToEulerAngles
qgetters.normalized = Quaternion.Normalize
qconstants.identity = function() return quat(0, 0, 0, 1) end
define(Quaternion, qgetters, qconstants)

------------------------------------------------------------------------------- Color
local Color = Color
local cgetters, cconstants = {}, {}

local function color(r, g, b, a)
    return setmetatable({ r = r, g = g, b = b, a = a }, Color)
end

function Color.New(r, g, b, a)
    return color(number(r or 0, "Color.New"), number(g or 0, "Color.New"),
        number(b or 0, "Color.New"), number(a or 1, "Color.New"))
end
function Color:Set(r, g, b, a)
    self.r, self.g, self.b, self.a = r or 0, g or 0, b or 0, a or 1
    return self
end
function Color:Get() return self.r, self.g, self.b, self.a end
function Color:Clone() return color(self.r, self.g, self.b, self.a) end
function Color.LerpUnclamped(x, y, t)
    return color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
        x.a + (y.a - x.a) * t)
end
function Color.Lerp(x, y, t) return Color.LerpUnclamped(x, y, clamp01(t)) end
function Color.GrayScale(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end
function Color.Equals(x, y)
    local r, g, b, a = x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a
    return r * r + g * g + b * b + a * a < 1e-10
end
function Color.ToString(c)
    return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a)
end

Color.__tostring = Color.ToString
Color.__eq = Color.Equals
Color.__add = function(x, y) return color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
    if type(x) == "number" then x, y = y, x end
    if type(y) == "number" then return color(x.r * y, x.g * y, x.b * y, x.a * y) end
    return color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__div = function(x, d) return color(x.r / d, x.g / d, x.b / d, x.a / d) end

cgetters.grayscale = Color.GrayScale
cconstants.red = function() return color(1, 0, 0, 1) end
cconstants.green = function() return color(0, 1, 0, 1) end
cconstants.blue = function() return color(0, 0, 1, 1) end
cconstants.white = function() return color(1, 1, 1, 1) end
cconstants.black = function() return color(0, 0, 0, 1) end
cconstants.yellow = function() return color(1, 0.92156863, 0.015686275, 1) end
cconstants.cyan = function() return color(0, 1, 1, 1) end
cconstants.magenta = function() return color(1, 0, 1, 1) end
cconstants.gray = function() return color(0.5, 0.5, 0.5, 1) end
cconstants.grey = cconstants.gray
cconstants.clear = function() return color(0, 0, 0, 0) end
define(Color, cgetters, cconstants)

------------------------------------------------------------------------------- Rect
local Rect = Rect
local rgetters, rconstants = {}, {}

local function rect(x, y, width, height)
    return setmetatable({ x = x, y = y, width = width, height = height }, Rect)
end

function Rect.New(x, y, width, height)
    return rect(number(x or 0, "Rect.New"), number(y or 0, "Rect.New"),
        number(width or 0, "Rect.New"), number(height or 0, "Rect.New"))
end
function Rect.MinMaxRect(xmin, ymin, xmax, ymax) return rect(xmin, ymin, xmax - xmin, ymax - ymin) end
function Rect:Set(x, y, width, height)
    self.x, self.y, self.width, self.height = x or 0, y or 0, width or 0, height or 0
    return self
end
function Rect:Clone() return rect(self.x, self.y, self.width, self.height) end
-- Whether a point (Vector2 or Vector3) lies inside, the far edges excluded.
function Rect.Contains(r, p)
    local x0, x1 = min(r.x, r.x + r.width), max(r.x, r.x + r.width)
    local y0, y1 = min(r.y, r.y + r.height), max(r.y, r.y + r.height)
    return p.x >= x0 and p.x < x1 and p.y >= y0 and p.y < y1
end
function Rect.Overlaps(a, b)
    return b.x + b.width > a.x and b.x < a.x + a.width and b.y + b.height > a.y and
        b.y < a.y + a.height
end
function Rect.Equals(a, b)
    return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height
end
function Rect.ToString(r)
    return "(x:" .. fmt(r.x) .. ", y:" .. fmt(r.y) .. ", width:" .. fmt(r.width) .. ", height:" ..
        fmt(r.height) .. ")"
end

Rect.__tostring = Rect.ToString
Rect.__eq = Rect.Equals
rgetters.xMin = function(r) return r.x end
rgetters.yMin = function(r) return r.y end
rgetters.xMax = function(r) return r.x + r.width end
rgetters.yMax = function(r) return r.y + r.height end
rgetters.position = function(r) return v2(r.x, r.y) end
rgetters.size = function(r) return v2(r.width, r.height) end
rgetters.center = function(r) return v2(r.x + r.width / 2, r.y + r.height / 2) end
rconstants.zero = function() return rect(0, 0, 0, 0) end
define(Rect, rgetters, rconstants)

------------------------------------------------------------------------------- RectOffset
local RectOffset = RectOffset
local ogetters = {}

local function whole(v, what)
    number(v, what)
    if v ~= floor(v) then error(what .. ": expected a whole number, got " .. v, 3) end
    return v
end

function RectOffset.New(left, right, top, bottom)
    return setmetatable({ left = whole(left or 0, "RectOffset.New"),
        right = whole(right or 0, "RectOffset.New"), top = whole(top or 0, "RectOffset.New"),
        bottom = whole(bottom or 0, "RectOffset.New") }, RectOffset)
end
function RectOffset:Clone() return RectOffset.New(self.left, self.right, self.top, self.bottom) end
-- A rectangle grown by the margins, and one shrunk by them.
function RectOffset.Add(o, r)
    return rect(r.x - o.left, r.y - o.top, r.width + o.left + o.right, r.height + o.top + o.bottom)
end
function RectOffset.Remove(o, r)
    return rect(r.x + o.left, r.y + o.top, r.width - o.left - o.right, r.height - o.top - o.bottom)
end
function RectOffset.Equals(a, b)
    return a.left == b.left and a.right == b.right and a.top == b.top and a.bottom == b.bottom
end
function RectOffset.ToString(o)
    return "RectOffset (l:" .. o.left .. " r:" .. o.right .. " t:" .. o.top .. " b:" .. o.bottom .. ")"
end

RectOffset.__tostring = RectOffset.ToString
RectOffset.__eq = RectOffset.Equals
ogetters.horizontal = function(o) return o.left + o.right end
ogetters.vertical = function(o) return o.top + o.bottom end
define(RectOffset, ogetters, {})

------------------------------------------------------------------------------- Bounds
local Bounds = Bounds
local bgetters = {}

local function bounds(center, extents)
    return setmetatable({ center = center, extents = extents }, Bounds)
end

-- A box by its centre and full size.
function Bounds.New(center, size)
    center, size = center or v3(0, 0, 0), size or v3(0, 0, 0)
    return bounds(v3(center.x, center.y, center.z), v3(size.x / 2, size.y / 2, size.z / 2))
end
function Bounds:Clone() return bounds(self.center:Clone(), self.extents:Clone()) end
function Bounds:SetMinMax(lo, hi)
    self.extents = (hi - lo) * 0.5
    self.center = lo + self.extents
    return self
end
function Bounds.Contains(b, p)
    local c, e = b.center, b.extents
    return abs(p.x - c.x) <= e.x and abs(p.y - c.y) <= e.y and abs(p.z - c.z) <= e.z
end
-- Grows the box to take in a point.
function Bounds:Encapsulate(p)
    local lo, hi = self.center - self.extents, self.center + self.extents
    return self:SetMinMax(Vector3.Min(lo, p), Vector3.Max(hi, p))
end
-- Grows each side by half the amount (a number or a Vector3).
function Bounds:Expand(amount)
    if type(amount) == "number" then amount = v3(amount, amount, amount) end
    self.extents = self.extents + amount * 0.5
    return self
end
function Bounds.Intersects(a, b)
    local amin, amax = a.center - a.extents, a.center + a.extents
    local bmin, bmax = b.center - b.extents, b.center + b.extents
    return amin.x <= bmax.x and amax.x >= bmin.x and amin.y <= bmax.y and amax.y >= bmin.y and
        amin.z <= bmax.z and amax.z >= bmin.z
end
function Bounds.ClosestPoint(b, p)
    local lo, hi = b.center - b.extents, b.center + b.extents
    return v3(max(lo.x, min(p.x, hi.x)), max(lo.y, min(p.y, hi.y)), max(lo.z, min(p.z, hi.z)))
end
function Bounds.Equals(a, b) return a.center == b.center and a.extents == b.extents end
function Bounds.ToString(b)
    return "Center: " .. b.center:ToString() .. ", Extents: " .. b.extents:ToString()
end

Bounds.__tostring = Bounds.ToString
Bounds.__eq = Bounds.Equals
bgetters.size = function(b) return b.extents * 2 end
bgetters.min = function(b) return b.center - b.extents end
bgetters.max = function(b) return b.center + b.extents end
define(Bounds, bgetters, {})
