#pragma once

namespace app {

// `gamehost serve DIR [--host 127.0.0.1] [--port N]`: serves DIR until interrupted.
int Serve(int argc, char** argv);

}  // namespace app
