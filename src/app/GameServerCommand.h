#pragma once

namespace app {

// `gamehost gameserver [--host 127.0.0.1] [--port N] [--seconds S]`: runs the development game
// server until interrupted, or for S seconds. Port 0 takes a free one; the chosen address is
// printed on the first line of standard output.
int RunGameServer(int argc, char** argv);

}  // namespace app
