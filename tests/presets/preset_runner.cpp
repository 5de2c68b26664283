// Installs and restores presets as the window's buttons do, in a process of its own,
// for the tests that need other processes at work: two programs at once, one killed
// half-way, one on a disk that loses its power.
//
//   larkbox_preset_runner APPDATA DATA [--repeat N | --loop] [--ready FILE] STEP...
//
// APPDATA and DATA are the application-data and data folders (ASCII, as the tests make
// them). STEP: 1 or 2 installs that preset, restore restores. The steps run once, N
// times with --repeat, or until the process is killed with --loop. --ready FILE: the
// file is made just before the first step, so that a test knows the work has begun.
// Each outcome is printed on a line of its own. Exit code 0 when every outcome is one a
// player can meet while another larkbox is at work (installed, unchanged, restored,
// noBackup, busy), 1 otherwise, 2 for arguments it cannot read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "presets/presets.h"

namespace {

using larkbox::InstallOutcome;
using larkbox::RestoreOutcome;

struct Outcome {
  const char* name;
  bool expected;
};

Outcome describe(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::Installed:
      return {"installed", true};
    case InstallOutcome::Unchanged:
      return {"unchanged", true};
    case InstallOutcome::NoSuchPreset:
      return {"noSuchPreset", false};
    case InstallOutcome::NoConfigFolder:
      return {"noConfigFolder", false};
    case InstallOutcome::Busy:
      return {"busy", true};
    case InstallOutcome::BackupFailed:
      return {"backupFailed", false};
    case InstallOutcome::Failed:
      return {"failed", false};
    case InstallOutcome::FailedAndNotRolledBack:
      return {"failedAndNotRolledBack", false};
  }
  return {"?", false};
}

Outcome describe(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::Restored:
      return {"restored", true};
    case RestoreOutcome::NoBackup:
      return {"noBackup", true};
    case RestoreOutcome::NoConfigFolder:
      return {"noConfigFolder", false};
    case RestoreOutcome::Busy:
      return {"busy", true};
    case RestoreOutcome::Failed:
      return {"failed", false};
    case RestoreOutcome::RestoredBackupKept:
      return {"restoredBackupKept", false};
  }
  return {"?", false};
}

// One step; false when its outcome is not an expected one.
bool runStep(const std::string& step, const larkbox::Text& appData, const larkbox::Text& data) {
  Outcome outcome{"?", false};
  if (step == "restore") {
    const larkbox::RestoreResult result = larkbox::restorePresetBackup(appData, data);
    outcome = describe(result.outcome);
  } else {
    const larkbox::InstallResult result =
        larkbox::installPreset(step == "1" ? 1 : 2, appData, data);
    outcome = describe(result.outcome);
  }
  std::printf("%s %s\n", step.c_str(), outcome.name);
  std::fflush(stdout);
  return outcome.expected;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const larkbox::Text appData(argv[1]);
  const larkbox::Text data(argv[2]);
  long rounds = 1;
  const char* ready = nullptr;
  std::vector<std::string> steps;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--loop") {
      rounds = -1;
    } else if (argument == "--repeat" && i + 1 < argc) {
      rounds = std::strtol(argv[++i], nullptr, 10);
    } else if (argument == "--ready" && i + 1 < argc) {
      ready = argv[++i];
    } else if (argument == "1" || argument == "2" || argument == "restore") {
      steps.push_back(argument);
    } else {
      return 2;
    }
  }
  if (steps.empty() || rounds == 0) return 2;
  if (ready != nullptr) std::ofstream(ready) << "ready\n";
  bool expected = true;
  for (long round = 0; rounds < 0 || round < rounds; ++round) {
    for (const std::string& step : steps) expected = runStep(step, appData, data) && expected;
  }
  return expected ? 0 : 1;
}
