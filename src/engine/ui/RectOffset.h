#pragma once

// RectOffset is one of the engine's value types; it converts like the others.
#include "engine/core/Math.h"
#include "engine/core/Value.h"
