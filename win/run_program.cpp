#include "win/run_program.h"

#include <windows.h>

#include <ole2.h>

#include <memory>
#include <string>

#include "layout/layout.h"
#include "shell/program_data_store.h"
#include "shell/program_start.h"
#include "win/common_controls.h"
#include "win/delay_load_failure.h"
#include "win/gdiplus_session.h"
#include "win/program_window.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

// OLE on the window's thread for the program's lifetime (the shell's open verb and
// the clipboard expect it), un-initialised after the exit handlers.
class OleSession final {
 public:
  OleSession() : started_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (started_) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool started_;
};

}  // namespace

int runProgram(const ProgramConstants& constants) {
  reportFailedDelayLoads();
  const OleSession ole;
  const GdiplusSession gdiplus;
  FrontEnd frontEnd;
  frontEnd.buildWindow = [](const ProgramConstants& given, LookUpSession& session) {
    // In the constants' data folder: the user's local application data, unless a test
    // or the bench names another.
    return std::make_unique<ProgramWindow>(given, session, programDataStore(dataFolderFor(given)));
  };
  frontEnd.reportFatal = [](const std::string& message) {
    const CommonControls6 styled;
    MessageBoxW(nullptr, wideFromUtf8(message).c_str(), wideFromUtf8(windowLayout().title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
  };
  return startUp(constants, frontEnd);
}

}  // namespace larkbox::win
