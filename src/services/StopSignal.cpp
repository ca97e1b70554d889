#include "services/StopSignal.h"

#include <signal.h>
#include <unistd.h>

namespace pel {

namespace {

volatile sig_atomic_t gStop = 0;

void onStopSignal(int signo) {
  if (gStop != 0) _exit(stopStatus(signo));
  gStop = signo;
}

}  // namespace

void installStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a read waiting on a terminal or pipe returns
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int stopSignal() {
  return gStop;
}

}  // namespace pel
