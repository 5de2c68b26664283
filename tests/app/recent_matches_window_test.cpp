// The recent matches and the current rank in the real Qt window, against the official
// API's stand-in in this process (tools/pubg_api_service, gzipped answers): the rows
// drawn in their columns, a win in the figures' orange, the page the look-up fills,
// and the figures before a slow list. What the handlers do is tests/stats'.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

#include "app/controls.h"
#include "app/program_window.h"
#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "tests/stats/lookup_test_support.h"
#include "text/gbk.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/stand_in_answers/api_fixtures.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

using namespace larkbox;
using larkbox::app::Label;
using larkbox::app::ProgramWindow;
using larkbox::tools::PubgApiService;
using larkbox::tools::PubgApiServiceOptions;

namespace {

const QColor kWinOrange(0xFF, 0x80, 0x00);

Label* labelOf(app::MainWindow& window, ControlId id) {
  return qobject_cast<Label*>(window.controlWidget(id));
}

// Pixels of a label as drawn that are near the colour, within the columns from left on.
int pixelsNear(Label* label, const QColor& colour, int fromLeft = 0) {
  const QImage image = label->grab().toImage();
  int found = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = fromLeft; x < image.width(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (seen.alpha() > 128 && std::abs(seen.red() - colour.red()) < 40 &&
          std::abs(seen.green() - colour.green()) < 40 &&
          std::abs(seen.blue() - colour.blue()) < 40)
        ++found;
    }
  }
  return found;
}

}  // namespace

class RecentMatchesWindowTest : public QObject {
  Q_OBJECT

 private:
  PubgApiServiceOptions options_ = PubgApiServiceOptions::forBuild();
  std::unique_ptr<PubgApiService> api_;
  std::unique_ptr<ScopedLimitsForTest> shortLimits_;
  QTemporaryDir folders_;

  ProgramConstants constants() const {
    ProgramConstants constants = testing::linkConstants();
    constants.statsServiceHost = "stats-service.invalid";
    constants.pubgApiHost = api_->host();
    constants.imageNetworkHost = "127.0.0.1:1";
    constants.caFile = options_.certFile;
    constants.urlOpener = "true";
    constants.settingsFolder = folders_.filePath("settings").toStdString();
    constants.dataFolder = Text(folders_.filePath("data").toStdString());
    return constants;
  }
  static void lookUp(ProgramWindow& program, const char* name) {
    program.window().setContent(ControlId::NameBox, utf8ToGbk(name));
    QWidget* avatar = program.window().controlWidget(ControlId::Avatar);
    QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
  }

 private slots:
  void initTestCase() {
    QVERIFY(folders_.isValid());
    api_ = std::make_unique<PubgApiService>(options_);
    QVERIFY(api_->start());
    shortLimits_ = std::make_unique<ScopedLimitsForTest>(testing::shortLimits());
    setTrustedCaFile(options_.certFile);
    QVERIFY(storePubgApiKey(constants().settingsFolder.value(), Text(options_.acceptedKey)));
  }
  void cleanupTestCase() {
    setTrustedCaFile("");
    shortLimits_.reset();
    api_.reset();
  }

  void theRowsAreDrawnInTheirColumns() {
    LookUpSession session;
    ProgramWindow program(constants(), session);
    program.show();
    lookUp(program, "LarkHunter");
    // The overview page shows at once, not when the answers come.
    QCOMPARE(program.window().currentPage(ControlId::Pages), 1);
    QVERIFY(QTest::qWaitFor([&] { return program.backgroundIdle(); }, 20000));
    app::MainWindow& window = program.window();
    QCOMPARE(gbkToUtf8(window.caption(ControlId::CurrentRank)), std::string("铂金 5 (2634)"));
    QCOMPARE(gbkToUtf8(window.caption(ControlId::MatchHeader)),
             std::string("时间\t地图\t模式\t名次\t击杀\t伤害\t存活"));
    for (const ControlId row : {ControlId::MatchRow1, ControlId::MatchRow8}) {
      QVERIFY(gbkToUtf8(window.caption(row)).find("\t") != std::string::npos);
    }
    // The win in orange, every cell drawn (the last column too); the next row in black.
    Label* win = labelOf(window, ControlId::MatchRow1);
    Label* loss = labelOf(window, ControlId::MatchRow2);
    QVERIFY(window.emphasised(ControlId::MatchRow1));
    QCOMPARE(win->textColour(), kWinOrange);
    QVERIFY(pixelsNear(win, kWinOrange) > 0);
    QVERIFY(pixelsNear(win, kWinOrange, win->width() * 496 / 584) > 0);
    QCOMPARE(pixelsNear(loss, kWinOrange), 0);
    QVERIFY(pixelsNear(loss, Qt::black, loss->width() * 496 / 584) > 0);
    QVERIFY(pixelsNear(labelOf(window, ControlId::MatchHeader), Qt::black) > 0);
  }

  // The figures are shown while the list's matches are still on their way; the exit
  // cancels the list.
  void theFiguresComeBeforeASlowList() {
    // Long enough for the figures under any load; the service sleeps it out at its stop.
    api_->setSlowMatchDelay(std::chrono::seconds(8));
    LookUpSession session;
    {
      ProgramWindow program(constants(), session);
      program.show();
      lookUp(program, std::string(tools::kSlowMatchesName).c_str());
      QVERIFY(QTest::qWaitFor(
          [&] { return program.window().caption(ControlId::Updated) != Text("0"); }, 20000));
      QCOMPARE(program.window().caption(ControlId::MatchRow1), Text());
      QVERIFY(!program.backgroundIdle());
    }
    api_->setSlowMatchDelay(std::chrono::seconds(1));
  }
};

QTEST_MAIN(RecentMatchesWindowTest)
#include "recent_matches_window_test.moc"
