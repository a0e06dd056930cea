#pragma once

namespace engine {

// Keeps the OpenGL driver's shared objects loaded for the rest of the process. Closing the last
// display unloads them, and the next window or headless context would load and set up the
// driver again; it also leaves any memory the driver keeps at exit pointing into code that is
// gone, which no leak report can then name. Safe to call often.
void PinDriverModules();

}  // namespace engine
