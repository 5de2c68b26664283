// larkbox-lookup-screenshot: the Qt window after a look-up, held on the screen for a
// picture (scripts/screenshot.sh --lookup takes it).
//
//   larkbox-lookup-screenshot READY_FILE DONE_FILE [NAME]
//
// Starts the local stand-in of the official API (and the statistics service with its
// image server, for the default avatar) in this process, builds the window as the
// program does with constants that point at them and the demo key in a temporary
// settings folder, runs the created event, types NAME (default "LarkHunter") into the
// name box, clicks the avatar, waits for the look-up, clicks the overview plate, then
// writes READY_FILE and keeps the window until DONE_FILE appears (at most a minute).
// The Windows driver (tests/win/lookup_screenshot.cpp) works the same way.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>

#include "app/program_window.h"
#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "text/gbk.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/stats_service/stats_service.h"
#include "web/tls_trust.h"
#include "web/transfer.h"

int main(int argc, char** argv) {
  using larkbox::ControlId;
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s READY_FILE DONE_FILE [NAME]\n", argv[0]);
    return 2;
  }
  const QString ready = QString::fromLocal8Bit(argv[1]);
  const QString done = QString::fromLocal8Bit(argv[2]);
  const std::string name = argc > 3 ? argv[3] : "LarkHunter";

  larkbox::tools::StatsServiceOptions options = larkbox::tools::StatsServiceOptions::forBuild();
  larkbox::tools::StatsService service(options);
  larkbox::tools::PubgApiServiceOptions apiOptions =
      larkbox::tools::PubgApiServiceOptions::forBuild();
  larkbox::tools::PubgApiService api(apiOptions);
  QTemporaryDir settings;
  if (!service.start() || !api.start() || !settings.isValid()) {
    std::fprintf(stderr, "the local stand-ins did not start\n");
    return 1;
  }
  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  constants.statsServiceHost = service.statsHost();
  constants.imageNetworkHost = service.imageHost();
  constants.pubgApiHost = api.host();
  constants.caFile = options.certFile;
  constants.urlOpener = "true";  // nothing is opened while taking the picture
  constants.settingsFolder = settings.path().toStdString();
  // The look-up's caches in the same temporary folder, never in the user's own.
  constants.dataFolder = larkbox::Text(settings.filePath("data").toStdString());
  if (!larkbox::storePubgApiKey(*constants.settingsFolder, apiOptions.acceptedKey)) {
    std::fprintf(stderr, "cannot store the demo key\n");
    return 1;
  }
  larkbox::setTrustedCaFile(constants.caFile);

  larkbox::LookUpSession session;
  larkbox::app::ProgramWindow program(constants, session);
  larkbox::app::MainWindow& window = program.window();
  const auto settled = [&program] {
    return QTest::qWaitFor([&program] { return program.backgroundIdle(); }, 20000);
  };
  const auto click = [&window](ControlId control) {
    QWidget* widget = window.controlWidget(control);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  };
  program.raiseCreated();
  program.show();
  settled();
  window.setContent(ControlId::NameBox, larkbox::utf8ToGbk(name));
  click(ControlId::Avatar);
  if (!settled()) std::fprintf(stderr, "the look-up did not end\n");
  click(ControlId::OverviewButton);
  QTest::qWait(300);

  QFile readyFile(ready);
  if (!readyFile.open(QIODevice::WriteOnly)) return 1;
  readyFile.write("ready\n");
  readyFile.close();
  // The caller takes its picture meanwhile; a minute without it ends the driver anyway.
  (void)QTest::qWaitFor([&done] { return QFile::exists(done); }, 60000);
  larkbox::closeKeptConnections();  // the stand-ins stop next
  return 0;
}
