// larkbox-windows-lookup-screenshot: the Windows window after a look-up, held on the
// screen for a picture. Builds the window as the program does (the window, the runner
// and the bindings) with constants that point at the local statistics service, runs
// the created event, types NAME into the name box, clicks the avatar, waits for the
// look-up, clicks the overview plate, moves the pointer off the window, then writes
// READY_FILE and keeps the window until DONE_FILE appears (at most a minute).
// With LARKBOX_PUBG_API_PORT_FILE set (the official API's stand-in running), the
// look-up goes to the API with the demo key, in settings and data folders of its own,
// and the overview shows the current rank and the recent matches.
//
//   larkbox-windows-lookup-screenshot READY_FILE DONE_FILE [NAME]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "tests/win/local_service.h"
#include "tests/win/window_test_support.h"
#include "text/gbk.h"
#include "web/tls_trust.h"
#include "win/gdiplus_session.h"
#include "win/program_window.h"
#include "win/wide_text.h"

// The wide entry point: Wine hands the arguments over as UTF-16, Chinese names included.
int wmain(int argc, wchar_t** argv) {
  using larkbox::ControlId;
  using larkbox::win::utf8FromWide;
  namespace testing = larkbox::win::testing;
  if (argc < 3) {
    std::fprintf(stderr, "usage: larkbox-windows-lookup-screenshot READY_FILE DONE_FILE [NAME]\n");
    return 2;
  }
  const std::filesystem::path ready = argv[1];
  const std::filesystem::path done = argv[2];
  const std::string name = argc > 3 ? utf8FromWide(argv[3]) : "雪夜狼";
  const std::optional<larkbox::ProgramConstants> constants = testing::localServiceConstants();
  if (!constants) {
    std::fprintf(stderr, "the local statistics service is not running\n");
    return 1;
  }
  larkbox::ProgramConstants lookUpConstants = *constants;
  const char* apiPortFile = std::getenv("LARKBOX_PUBG_API_PORT_FILE");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("larkbox-screenshot-" + std::to_string(GetCurrentProcessId()));
  if (apiPortFile != nullptr) {
    int port = 0;
    std::ifstream(apiPortFile) >> port;
    std::filesystem::create_directories(folder);
    lookUpConstants.statsServiceHost = "stats-service.invalid";
    lookUpConstants.pubgApiHost = "127.0.0.1:" + std::to_string(port);
    lookUpConstants.settingsFolder = folder.string() + "\\";
    lookUpConstants.dataFolder = larkbox::Text((folder / "data").string() + "\\");
    if (!larkbox::storePubgApiKey(*lookUpConstants.settingsFolder, "larkbox-demo-key")) {
      std::fprintf(stderr, "cannot store the demo key\n");
      return 1;
    }
  }
  const larkbox::win::GdiplusSession gdiplus;
  larkbox::setTrustedCaFile(constants->caFile);
  larkbox::LookUpSession session;
  larkbox::win::ProgramWindow program(lookUpConstants, session);
  larkbox::win::MainWindow& window = program.window();
  const auto centre = [&window](ControlId id) {
    const RECT area = window.view(id).area;
    return POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  };
  const auto settled = [&program] {
    return testing::pumpUntil([&program] { return program.backgroundIdle(); });
  };

  program.raiseCreated();
  program.show();
  settled();
  window.setContent(ControlId::NameBox, larkbox::utf8ToGbk(name));
  testing::clickAt(window.handle(), centre(ControlId::Avatar));
  settled();
  testing::clickAt(window.handle(), centre(ControlId::OverviewButton));
  // The pointer off the window, which stands centred in the work area.
  SetCursorPos(0, 0);
  testing::pumpPending();
  std::ofstream(ready) << "ready\n";
  testing::pumpUntil([&done] { return std::filesystem::exists(done); }, std::chrono::minutes(1));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
