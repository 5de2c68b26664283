// The Qt window as the program runs it, for what only the real window shows (what the
// handlers do is tests/stats' and tests/shell's, over the stand-in window): the avatar
// decoded into its box, the busy cursor while a look-up hangs, the program's own
// start-up showing the window before the default avatar has come, and an exit while a
// look-up hangs. Against the local statistics service and image server in this process.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "app/controls.h"
#include "app/program_window.h"
#include "shell/exit_handlers.h"
#include "shell/global_objects.h"
#include "shell/program_start.h"
#include "stats/lookup_session.h"
#include "tests/stats/lookup_test_support.h"
#include "tests/web/test_servers.h"
#include "text/gbk.h"
#include "tools/stats_service/stats_service.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

using namespace larkbox;
using larkbox::app::PictureBox;
using larkbox::app::ProgramWindow;
using larkbox::tools::StatsService;
using larkbox::tools::StatsServiceOptions;

namespace {

PictureBox* avatarBox(app::MainWindow& window) {
  return qobject_cast<PictureBox*>(window.controlWidget(ControlId::Avatar));
}

// The drawn avatar: 184 x 184, its head's centre in the figure's colour.
bool showsAvatarWithFigure(app::MainWindow& window, QColor figure) {
  const QPixmap& pixmap = avatarBox(window)->pixmap();
  if (pixmap.isNull() || pixmap.size() != QSize(184, 184)) return false;
  const QColor seen = pixmap.toImage().pixelColor(92, 74);
  return std::abs(seen.red() - figure.red()) < 16 && std::abs(seen.green() - figure.green()) < 16 &&
         std::abs(seen.blue() - figure.blue()) < 16;
}

void clickOn(app::MainWindow& window, ControlId control) {
  QWidget* widget = window.controlWidget(control);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool settled(ProgramWindow& program) {
  return QTest::qWaitFor([&] { return program.backgroundIdle(); }, 20000);
}

// Calls back when a widget is about to be shown for the first time.
class ShowWatcher final : public QObject {
 public:
  explicit ShowWatcher(std::function<void(QWidget*)> onShow) : onShow_(std::move(onShow)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      onShow_(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  std::function<void(QWidget*)> onShow_;
};

// The program's own start-up with the Qt window as the program builds it; whileRunning
// gets the window once its message loop runs.
int runStartUp(const ProgramConstants& constants,
               std::function<void(ProgramWindow&)> whileRunning) {
  ProgramWindow* running = nullptr;
  FrontEnd frontEnd;
  frontEnd.buildWindow = [&running](const ProgramConstants& given, LookUpSession& session) {
    auto program = std::make_unique<ProgramWindow>(given, session);
    running = program.get();
    return program;
  };
  frontEnd.reportFatal = [](const std::string&) {};
  QTimer::singleShot(0, [&] { whileRunning(*running); });
  return startUp(constants, frontEnd);
}

}  // namespace

class ProgramWindowTest : public QObject {
  Q_OBJECT

 private:
  StatsServiceOptions options_ = StatsServiceOptions::forBuild();
  std::unique_ptr<StatsService> service_;
  std::unique_ptr<ScopedLimitsForTest> shortLimits_;

  ProgramConstants constants() const {
    ProgramConstants constants = testing::linkConstants();
    constants.statsServiceHost = service_->statsHost();
    constants.imageNetworkHost = service_->imageHost();
    constants.caFile = options_.certFile;
    constants.urlOpener = "true";
    constants.settingsFolder = std::string();  // no API key: the service is asked
    return constants;
  }
  std::size_t statisticsRequests() const {
    std::size_t count = 0;
    for (const auto& request : service_->requests()) count += request.secure ? 0 : 1;
    return count;
  }

 private slots:
  void initTestCase() {
    service_ = std::make_unique<StatsService>(options_);
    QVERIFY(service_->start());
    shortLimits_ = std::make_unique<ScopedLimitsForTest>(testing::shortLimits());
    setTrustedCaFile(options_.certFile);
  }
  void cleanupTestCase() {
    setTrustedCaFile("");
    shortLimits_.reset();
    service_.reset();
  }
  void init() {
    service_->releaseHeld();
    service_->clearRequests();
  }
  void cleanup() { service_->releaseHeld(); }

  void theAvatarIsDecodedIntoItsBox() {
    LookUpSession session;
    ProgramWindow program(constants(), session);
    program.raiseCreated();
    program.show();
    QVERIFY(settled(program));
    QVERIFY(showsAvatarWithFigure(program.window(), QColor("#c9ced6")));
    program.window().setContent(ControlId::NameBox, "LarkHunter");
    clickOn(program.window(), ControlId::Avatar);
    QVERIFY(settled(program));
    QVERIFY(showsAvatarWithFigure(program.window(), QColor("#f2c14e")));
    QCOMPARE(program.window().caption(ControlId::Rounds), Text("152"));
  }

  // Nothing network-related starts before the window is up: the created event's
  // download waits for the first paint.
  void theDefaultAvatarWaitsForTheFirstPaint() {
    LookUpSession session;
    ProgramWindow program(constants(), session);
    program.raiseCreated();
    QTest::qWait(300);
    QVERIFY(service_->requests().empty());
    QVERIFY(!program.backgroundIdle());
    program.show();
    QVERIFY(settled(program));
    QCOMPARE(service_->requests().size(), std::size_t{1});
    QVERIFY(showsAvatarWithFigure(program.window(), QColor("#c9ced6")));
  }

  // While a look-up waits for a silent service the window shows the busy cursor, and
  // the arrow again once the figures have come.
  void theBusyCursorShowsWhileALookUpHangs() {
    service_->holdStatisticsFor("LarkHunter");
    LookUpSession session;
    ProgramWindow program(constants(), session);
    program.show();
    program.window().setContent(ControlId::NameBox, "LarkHunter");
    clickOn(program.window(), ControlId::Avatar);
    QVERIFY(QTest::qWaitFor([&] { return statisticsRequests() == 1; }, 10000));
    QVERIFY(program.busy());
    QCOMPARE(program.window().cursor().shape(), Qt::BusyCursor);
    clickOn(program.window(), ControlId::OverviewButton);
    QCOMPARE(program.window().currentPage(ControlId::Pages), 1);

    service_->releaseHeld();
    QVERIFY(settled(program));
    QCOMPARE(program.window().cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(program.window().caption(ControlId::Rounds), Text("152"));
  }

  // The program's own start-up: the window is shown at once, before the default avatar
  // has arrived, and the avatar appears when the image host finally answers.
  void theWindowIsShownBeforeTheDefaultAvatar_data() {
    QTest::addColumn<bool>("served");
    QTest::newRow("image host answering late") << true;
    QTest::newRow("image host refusing") << false;
  }
  void theWindowIsShownBeforeTheDefaultAvatar() {
    QFETCH(bool, served);
    ProgramConstants startConstants = constants();
    if (!served) startConstants.imageNetworkHost = testing::stoppedHost();
    service_->holdAvatars();
    int shows = 0;
    bool emptyAtShow = false;
    bool visible = false;
    bool avatarInTheEnd = false;
    ShowWatcher watcher([&](QWidget* widget) {
      auto* window = qobject_cast<app::MainWindow*>(widget);
      if (window == nullptr || shows++ > 0) return;
      emptyAtShow = avatarBox(*window)->pixmap().isNull();
    });
    qApp->installEventFilter(&watcher);
    const int exitCode = runStartUp(startConstants, [&](ProgramWindow& program) {
      visible = program.window().isVisible();
      if (served) {
        // The window is up while the image host still holds the answer.
        QVERIFY(QTest::qWaitFor([&] { return service_->requests().size() == 1; }, 10000));
        QVERIFY(avatarBox(program.window())->pixmap().isNull());
        service_->releaseHeld();
      }
      QVERIFY(settled(program));
      avatarInTheEnd = showsAvatarWithFigure(program.window(), QColor("#c9ced6"));
      program.window().destroyLater();
    });
    qApp->removeEventFilter(&watcher);
    QCOMPARE(exitCode, 0);
    QVERIFY(visible);
    QCOMPARE(shows, 1);
    QVERIFY(emptyAtShow);
    QCOMPARE(avatarInTheEnd, served);
  }

  // The exit box answered 确定 while a look-up hangs: the loop ends and the exit
  // handlers run once; the hanging exchange is cancelled, not waited for.
  void anExitDuringAHangingLookUp() {
    service_->holdStatisticsFor("LarkHunter");
    static int handlerRuns = 0;
    handlerRuns = 0;
    exitHandlers().add([] { ++handlerRuns; });
    bool driven = false;
    QElapsedTimer sinceOk;
    const int exitCode = runStartUp(constants(), [&](ProgramWindow& program) {
      program.window().setContent(ControlId::NameBox, "LarkHunter");
      clickOn(program.window(), ControlId::Avatar);
      QVERIFY(QTest::qWaitFor([&] { return statisticsRequests() == 1; }, 10000));
      QVERIFY(program.busy());
      driven = true;
      // Answers the exit box as soon as it is up.
      auto* answer = new QTimer(qApp);
      QObject::connect(answer, &QTimer::timeout, [answer, &sinceOk] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        sinceOk.start();
        box->button(QMessageBox::Ok)->click();
        answer->deleteLater();
      });
      answer->start(10);
      clickOn(program.window(), ControlId::PowerSwitch);
    });
    QCOMPARE(exitCode, 0);
    qInfo() << "start-up returned" << sinceOk.elapsed()
            << "ms after OK, with the answer still held";
    QVERIFY(driven);
    QCOMPARE(handlerRuns, 1);
  }
};

QTEST_MAIN(ProgramWindowTest)
#include "program_window_test.moc"
