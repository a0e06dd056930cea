-- A module of the demo, to show that require finds scripts in the script bundles.
local greeting = {}

function greeting.text()
    return "the demo's scripts are running"
end

return greeting
