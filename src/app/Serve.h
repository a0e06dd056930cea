#pragma once

namespace app {

// `gamehost serve DIR [--host 127.0.0.1] [--port N]`: serves DIR until interrupted. A bad
// command line throws std::invalid_argument; a folder that cannot be served, runtime_error.
int Serve(int argc, char** argv);

}  // namespace app
