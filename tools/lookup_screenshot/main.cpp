// larkbox-lookup-screenshot: a picture of the overview page after a look-up.
//
//   larkbox-lookup-screenshot OUTPUT.png [NAME] [--old-service]
//
// Starts the local stand-ins in this process (the official API, and the statistics
// service with its HTTPS image server, which also serves the default avatar), builds
// the real window with constants that point at them, runs start-up's created event,
// types NAME (default "LarkHunter") into the name box, clicks the avatar, shows the
// overview page and writes the window to OUTPUT.png. The look-up goes to the official
// API with a demo key kept in a temporary settings folder; with --old-service no key
// is set and it goes to the statistics service of the old kind. Run it under Xvfb
// (xvfb-run) to see the fonts and pictures as a desktop draws them.
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/program_window.h"
#include "stats/lookup_session.h"
#include "stats/program_constants.h"
#include "settings/user_settings.h"
#include "text/gbk.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/stats_service/stats_service.h"
#include "web/tls_trust.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::string output;
  std::string name = "LarkHunter";
  bool oldService = false;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--old-service") {
      oldService = true;
    } else if (positional++ == 0) {
      output = argument;
    } else {
      name = argument;
    }
  }
  if (output.empty()) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [NAME] [--old-service]\n", argv[0]);
    return 2;
  }

  larkbox::tools::StatsServiceOptions options = larkbox::tools::StatsServiceOptions::forBuild();
  larkbox::tools::StatsService service(options);
  larkbox::tools::PubgApiServiceOptions apiOptions =
      larkbox::tools::PubgApiServiceOptions::forBuild();
  larkbox::tools::PubgApiService api(apiOptions);
  if (!service.start() || !api.start()) {
    std::fprintf(stderr, "the local stand-ins did not start\n");
    return 1;
  }
  QTemporaryDir settings;
  if (!settings.isValid()) {
    std::fprintf(stderr, "no temporary settings folder\n");
    return 1;
  }

  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  constants.statsServiceHost = service.statsHost();
  constants.imageNetworkHost = service.imageHost();
  constants.pubgApiHost = api.host();
  constants.caFile = options.certFile;
  constants.urlOpener = "true";  // nothing is opened while taking the picture
  constants.settingsFolder = settings.path().toStdString();
  if (!oldService && !larkbox::storePubgApiKey(*constants.settingsFolder, apiOptions.acceptedKey)) {
    std::fprintf(stderr, "cannot store the demo key\n");
    return 1;
  }

  larkbox::setTrustedCaFile(constants.caFile);
  int result = 0;
  {
    larkbox::LookUpSession session;
    larkbox::app::ProgramWindow program(constants, session);
    larkbox::app::MainWindow& window = program.window();
    window.raiseCreated();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "window not exposed\n");

    window.setContent(larkbox::ControlId::NameBox, larkbox::utf8ToGbk(name));
    QWidget* avatar = window.controlWidget(larkbox::ControlId::Avatar);
    QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
    // The look-up runs in the background; its figures are in once it has been applied.
    if (!QTest::qWaitFor([&] { return program.backgroundIdle(); }, 20000)) {
      std::fprintf(stderr, "the look-up did not end\n");
    }
    QWidget* overviewButton = window.controlWidget(larkbox::ControlId::OverviewButton);
    QTest::mouseClick(overviewButton, Qt::LeftButton, {}, overviewButton->rect().center());
    QTest::qWait(300);

    if (!window.grab().save(QString::fromStdString(output), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", output.c_str());
      result = 1;
    } else {
      std::printf("%s: overview of %s from the %s, page %d\n", output.c_str(), name.c_str(),
                  oldService ? "statistics service" : "official API stand-in",
                  window.currentPage(larkbox::ControlId::Pages));
    }
  }
  api.stop();
  service.stop();
  return result;
}
