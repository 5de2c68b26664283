// What the local stand-in services share as programs: they run until SIGINT or
// SIGTERM, taken by sigwait on the main thread, and tell whoever started them where
// they listen through a port file.
#pragma once

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include <pthread.h>

namespace larkbox::tools {

// The stop signals, blocked before any server thread starts (threads inherit the
// mask), so that only waitForStopSignal takes them.
inline sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

inline void waitForStopSignal(const sigset_t& stopSignals) {
  int signal = 0;
  sigwait(&stopSignals, &signal);
}

// Writes one line into the port file, whole under another name first, so a reader
// never sees half of it. Nothing when no file was asked for.
inline void writePortFile(const std::string& portFile, const std::string& line) {
  if (portFile.empty()) return;
  const std::string partial = portFile + ".partial";
  std::ofstream(partial) << line << '\n';
  std::rename(partial.c_str(), portFile.c_str());
}

}  // namespace larkbox::tools
