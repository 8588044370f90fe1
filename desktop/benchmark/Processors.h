// Holds the desktop benchmark's process to a number of processors, as a
// machine with no more to spare runs it, and gives it back all it had.
#pragma once

namespace geo2d::desktop::bench {

// True when the process now runs on the first `count` processors it may
// use (false: it had fewer, and runs as before).
bool HoldToProcessors(int count);
// Every processor the process had at its start again.
void ReleaseProcessors();

}  // namespace geo2d::desktop::bench
