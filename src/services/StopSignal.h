#pragma once

namespace pel {

// SIGTERM and SIGINT end a run cleanly: the handler only notes the signal, and the loops that
// drive the game (the window loop, the headless frame loop, the script driver, the monkey
// player) look at the note between frames and end. The save record needs nothing more: every
// write is flushed at once. A second signal of either kind ends the program at once, for a
// run stuck inside one frame.
void installStopSignals();

// The signal that asked the run to end, or 0.
int stopSignal();

// The exit status for a run ended by a signal: 128 + its number.
inline int stopStatus(int signo) {
  return 128 + signo;
}

}  // namespace pel
