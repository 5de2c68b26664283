// larkbox-lookup-screenshot: a picture of the overview page after a look-up.
//
//   larkbox-lookup-screenshot OUTPUT.png [NAME]
//
// Starts the local statistics service in this process, builds the real window with
// constants that point at it, runs start-up's created event, types NAME (default
// "LarkHunter") into "ID", clicks the avatar, shows the overview page and writes the
// window to OUTPUT.png. Run it under Xvfb (xvfb-run) to see the fonts and pictures as
// a desktop draws them.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "stats/lookup_session.h"
#include "web/tls_trust.h"
#include "stats/program_constants.h"
#include "text/gbk.h"
#include "tools/stats_service/stats_service.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [NAME]\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const std::string name = argc > 2 ? argv[2] : "LarkHunter";

  larkbox::tools::StatsServiceOptions options = larkbox::tools::StatsServiceOptions::forBuild();
  larkbox::tools::StatsService service(options);
  if (!service.start()) {
    std::fprintf(stderr, "the local statistics service did not start\n");
    return 1;
  }

  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  constants.statsServiceHost = service.statsHost();
  constants.imageNetworkHost = service.imageHost();
  constants.caFile = options.certFile;
  constants.urlOpener = "true";  // nothing is opened while taking the picture

  larkbox::setTrustedCaFile(constants.caFile);
  int result = 0;
  {
    larkbox::LookUpSession session;
    larkbox::MainWindow window(constants, session);
    window.raiseCreated();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "window not exposed\n");

    window.setContent("ID", larkbox::utf8ToGbk(name));
    QWidget* avatar = window.findControlWidget("图片框EX2");
    QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
    // The look-up runs in the background; its figures are in once it has been applied.
    if (!QTest::qWaitFor([&] { return window.backgroundIdle(); }, 20000)) {
      std::fprintf(stderr, "the look-up did not finish\n");
    }
    QWidget* overviewButton = window.findControlWidget("战绩总览");
    QTest::mouseClick(overviewButton, Qt::LeftButton, {}, overviewButton->rect().center());
    QTest::qWait(300);

    if (!window.grab().save(output, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      result = 1;
    } else {
      std::printf("%s: overview of %s, page %d\n", argv[1], name.c_str(), window.currentPage("Tab"));
    }
  }
  service.stop();
  return result;
}
