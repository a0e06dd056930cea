#pragma once

namespace app {

// `gamehost demo [--window]`: packs the example game, serves it on loopback and starts the
// host against it twice, first with extraction, then with a download of what changed.
int Demo(bool window);

}  // namespace app
