#include "app/StopSignals.h"

#include <signal.h>

#include <csignal>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only touch a lock-free atomic object: the one piece of state it shares.
volatile std::sig_atomic_t first = 0;
struct sigaction previous[3];

extern "C" void noteStop(int signal) {
    if (first == 0) first = signal;
}

}  // namespace

StopSignals::StopSignals() {
    first = 0;
    struct sigaction a {};
    a.sa_handler = noteStop;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0;  // no SA_RESTART: a wait or a poll returns at once
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &a, &previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

int StopSignals::received() { return first; }

std::string StopSignals::name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace app
