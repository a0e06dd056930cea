-- The runtime's entry, required once when the host starts the runtime: frame events first,
-- since the routines ride on the update beat.
require "gamehost_events"
require "gamehost_coroutine"
