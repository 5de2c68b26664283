// The look-ups, avatar handlers, page buttons and link labels in the real window,
// against the local statistics service (plain HTTP) and image server (HTTPS) on
// 127.0.0.1. URLs handed to the browser go to a small opener script that writes each
// one into a file.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/web/test_servers.h"
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <memory>

#include "app/controls.h"
#include "app/program_window.h"
#include "shell/exit_handlers.h"
#include "shell/global_objects.h"
#include "shell/program_start.h"
#include "stats/lookup_session.h"
#include "stats/lookups.h"
#include "text/gbk.h"
#include "tools/stats_service/stats_service.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

using namespace larkbox;
using larkbox::app::GroupBox;
using larkbox::app::Label;
using larkbox::app::PictureBox;
using larkbox::testing::byPath;
using larkbox::testing::httpResponse;
using larkbox::testing::RawTestServer;
using larkbox::testing::respond;
using larkbox::tools::RecordedRequest;
using larkbox::tools::StatsService;
using larkbox::tools::StatsServiceOptions;

namespace {

// The form the image network uses: a folder named after the first two digits of the hash, then the
// whole hash.
constexpr char kDefaultAvatar[] = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
// The order in which overviewCaptions and squadCaptions list the figures, and so the order of
// every expected list below. Wins come second in the overview but third in the squad list.
const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins, ControlId::Top10s, ControlId::Kills, ControlId::BestRank, ControlId::BestRating, ControlId::Updated};
const ControlId kSquadLabels[] = {ControlId::SquadRounds, ControlId::SquadTop10s, ControlId::SquadWins, ControlId::SquadMostKills, ControlId::SquadKda};

// The test source and Qt strings are Unicode, while the window and the session hold GBK. Plain
// ASCII names such as "LarkHunter" are the same bytes in both and are passed without conversion.
QString utf8(const Text& gbk) { return QString::fromStdString(gbkToUtf8(gbk)); }
Text gbk(const QString& text) { return utf8ToGbk(text.toStdString()); }

// A port that takes connections into its backlog and never says a word: a TLS
// handshake with it can only end by the client's time-out.
class SilentPort final {
 public:
  // The address leaves the port at 0, so the system picks a free one and getsockname reads it
  // back. There is no accept call: the system completes the TCP connection from the backlog on its
  // own, and the client then waits for bytes that do not come.
  SilentPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Calls back when a widget is about to be shown for the first time.
class ShowWatcher final : public QObject {
 public:
  explicit ShowWatcher(std::function<void(QWidget*)> onShow) : onShow_(std::move(onShow)) {}

 protected:
  // Installed on the application, the filter sees the events of all its objects, so onShow_ has to
  // pick out the widget it wants. Returning false lets the event go on to the widget; true would
  // swallow it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) onShow_(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  std::function<void(QWidget*)> onShow_;
};

}  // namespace

// Lets a ControlId be a column in the tests' data tables. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ControlId)

class StatsWindowTest : public QObject {
  Q_OBJECT

 private:
  StatsServiceOptions options_ = StatsServiceOptions::forBuild();
  std::unique_ptr<StatsService> service_;
  // Its ports were bound once and then closed: a server that has stopped.
  std::string stoppedStatsHost_;
  std::string stoppedImageHost_;
  // Holds the opener script, its log and the settings folder; it is deleted together with the test
  // object.
  QTemporaryDir folder_;
  QString openerLog_;
  std::unique_ptr<ScopedLimitsForTest> shortLimits_;
  // New for each test and each data row. A window keeps using the session it was given, so windows
  // are locals of the test and are gone before cleanup() resets this.
  std::unique_ptr<LookUpSession> session_;

  // Usable only after initTestCase has started service_, as the hosts come from the running
  // servers. Tests that need a broken or crafted server change a copy of the result before they
  // build the window.
  ProgramConstants constants() const {
    ProgramConstants constants;
    constants.statsServiceHost = service_->statsHost();
    constants.imageNetworkHost = service_->imageHost();
    constants.defaultAvatarHash = kDefaultAvatar;
    constants.tutorialVideoUrl = "https://video.example.test/video/av170001/";
    constants.feedbackChatUrl = "http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes";
    constants.profilePageUrl = "http://community.example.test/id/qelbrunix/";
    constants.microblogUrl = "weibo.example.test/qelbrunix";
    constants.caFile = options_.certFile;
    constants.urlOpener = folder_.filePath("record-opener").toStdString();
    // No API key there: the look-ups stay on the statistics service.
    constants.settingsFolder = folder_.filePath("settings").toStdString();
    return constants;
  }

  static PictureBox* avatarBox(app::ProgramWindow& program) {
    app::MainWindow& window = program.window();
    return qobject_cast<PictureBox*>(window.controlWidget(ControlId::Avatar));
  }

  // A click, without waiting for what it starts in the background.
  static void clickOnly(app::ProgramWindow& program, ControlId control) {
    app::MainWindow& window = program.window();
    QWidget* widget = window.controlWidget(control);
    // A failing QVERIFY leaves only the function it stands in: here the click is dropped and the
    // failure recorded, but the calling test goes on with its next line.
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  // The program's own start-up with the Qt window as the program builds it;
  // whileRunning gets the window once its message loop runs.
  static int runStartUp(const ProgramConstants& constants,
                        std::function<void(app::ProgramWindow&)> whileRunning) {
    // startUp owns the window, so this pointer is good only while the message loop runs. The timer
    // below is queued before startUp is called but fires only when events are processed, by which
    // time buildWindow has filled the pointer in.
    app::ProgramWindow* running = nullptr;
    FrontEnd frontEnd;
    frontEnd.buildWindow = [&running](const ProgramConstants& given, LookUpSession& session) {
      auto program = std::make_unique<app::ProgramWindow>(given, session);
      running = program.get();
      return program;
    };
    // Start-up errors are swallowed here; the tests judge a start-up by the exit code it returns.
    frontEnd.reportFatal = [](const std::string&) {};
    QTimer::singleShot(0, [&] { whileRunning(*running); });
    return startUp(constants, frontEnd);
  }

  // Waits until every background job has been applied or dropped.
  static bool settled(app::ProgramWindow& program) {
    // The wait keeps processing events, which the window needs to apply its results. Twenty
    // seconds is twice the ten-second deadline initTestCase sets for one exchange, so a hanging
    // exchange ends by its own limit first.
    return QTest::qWaitFor([&] { return program.backgroundIdle(); }, 20000);
  }

  // A click, and the look-up it starts run to its end.
  static void click(app::ProgramWindow& program, ControlId control) {
    clickOnly(program, control);
    QVERIFY(settled(program));
  }

  // The service keeps one list for both of its servers. Statistics come over plain HTTP and
  // avatars over HTTPS, so the secure flag is enough to tell them apart.
  std::vector<RecordedRequest> serviceRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : service_->requests()) {
      if (!request.secure) found.push_back(request);
    }
    return found;
  }
  std::vector<RecordedRequest> avatarRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : service_->requests()) {
      if (request.secure) found.push_back(request);
    }
    return found;
  }

  QStringList openedUrls() const {
    QFile log(openerLog_);
    // No log file means that nothing has been opened yet. Callers poll this function, since the
    // script runs as a process of its own and writes when it gets there.
    if (!log.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines;
  }

  // The JPEG's head centre has the figure colour of the drawn avatar.
  static bool showsAvatarWithFigure(PictureBox* box, QColor figure) {
    // The drawn avatar is 184 pixels square, and x = 92 is its middle. JPEG does not keep colours
    // exactly, so each channel may be off by up to 15: for #c9ced6 a red value of 201 is matched
    // by 186 to 216.
    const QPixmap& pixmap = box->pixmap();
    if (pixmap.isNull() || pixmap.size() != QSize(184, 184)) return false;
    const QColor seen = pixmap.toImage().pixelColor(92, 74);
    return std::abs(seen.red() - figure.red()) < 16 && std::abs(seen.green() - figure.green()) < 16 &&
           std::abs(seen.blue() - figure.blue()) < 16;
  }

  QStringList overviewCaptions(app::ProgramWindow& program) const {
    app::MainWindow& window = program.window();
    QStringList captions;
    for (const ControlId label : kOverviewLabels) captions << utf8(window.caption(label));
    return captions;
  }
  QStringList squadCaptions(app::ProgramWindow& program) const {
    app::MainWindow& window = program.window();
    QStringList captions;
    for (const ControlId label : kSquadLabels) captions << utf8(window.caption(label));
    return captions;
  }

 private slots:
  // Runs once before all tests: writes the opener script, notes the hosts of a service that has
  // stopped, starts the real one, and shortens the time limits.
  void initTestCase() {
    QVERIFY(folder_.isValid());
    openerLog_ = folder_.filePath("opened.log");
    QFile opener(folder_.filePath("record-opener"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // Logs the number of arguments, a bar, and the first argument. A line that starts with "1|"
    // therefore shows that the whole address arrived as one argument, not split at a "?" or "&".
    // Lines are appended, so two openings leave two lines. %1 is filled in by Qt; each %s belongs
    // to the shell's printf.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '%1'\n")
                     .arg(openerLog_)
                     .toUtf8());
    // Closed before first use: the text has to reach the disk, and Linux refuses to run a file
    // that is still open for writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    {
      StatsService stopped(options_);
      QVERIFY(stopped.start());
      stoppedStatsHost_ = stopped.statsHost();
      stoppedImageHost_ = stopped.imageHost();
    }
    service_ = std::make_unique<StatsService>(options_);
    QVERIFY(service_->start());
    ExchangeLimits limits;
    // Short limits keep the tests with silent or unreachable hosts to a few seconds.
    limits.connectSeconds = 2;
    limits.stallSeconds = 2;
    limits.deadlineSeconds = 10;
    shortLimits_ = std::make_unique<ScopedLimitsForTest>(limits);
    // The image server's certificate is the test's own, so avatars can be fetched over HTTPS only
    // once it is trusted.
    setTrustedCaFile(options_.certFile);
  }

  void cleanupTestCase() {
    setTrustedCaFile("");
    shortLimits_.reset();
    service_.reset();
  }

  // Runs before each test and before each row of a data-driven one, so the request counts and the
  // opener's log start from nothing every time.
  void init() {
    service_->releaseHeld();
    service_->clearRequests();
    QFile::remove(openerLog_);
    session_ = std::make_unique<LookUpSession>();
  }

  void cleanup() {
    // cleanup runs after a failed test too, so an answer held by a test that stopped half-way does
    // not stay held into the next one.
    service_->releaseHeld();
    session_.reset();
  }

  void overviewFillsFiguresAndAvatar_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("figures");
    // Written with a plain slash, as in the address; the test turns it into the escaped form where
    // it compares the session's raw text.
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QColor>("figure");
    QTest::newRow("integers, a rating with decimals")
        << "LarkHunter"
        << QStringList{"152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"}
        << "3b/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5" << QColor("#f2c14e");
    QTest::newRow("zero wins")
        << "quiet_fox" << QStringList{"31", "0", "6", "14", "412", "1203.75", "2017-12-02 09:41:55"}
        << "23/237e86cfe659fa9e481f3708eb5a217c4260a7c6" << QColor("#f0a868");
    QTest::newRow("Chinese name")
        << "雪夜狼" << QStringList{"1208", "143", "512", "4876", "3", "2461.08", "2017-12-03 23:58:30"}
        << "ff/ff07651246d590939e5835737fbb61af627b1ddc" << QColor("#e8e8e8");
  }
  void overviewFillsFiguresAndAvatar() {
    QFETCH(QString, name);
    QFETCH(QStringList, figures);
    QFETCH(QString, hash);
    QFETCH(QColor, figure);

    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, gbk(name));
    // The link to the full-size avatar is hidden until the first overview look-up.
    QVERIFY(!window.visible(ControlId::AvatarLink));
    click(windowProgram, ControlId::Avatar);

    QCOMPARE(overviewCaptions(windowProgram), figures);
    QVERIFY(window.visible(ControlId::AvatarLink));
    QVERIFY(showsAvatarWithFigure(avatarBox(windowProgram), figure));
    // The look-up writes into page 1 but leaves the page shown alone.
    QCOMPARE(window.currentPage(ControlId::Pages), 3);
    // Squad labels keep their starting "0". A look-up that failed would leave empty text instead,
    // so the two states can be told apart.
    for (const ControlId label : kSquadLabels) QCOMPARE(utf8(window.caption(label)), QString("0"));

    const std::vector<RecordedRequest> requests = serviceRequests();
    QCOMPARE(requests.size(), size_t{1});
    QCOMPARE(QString::fromStdString(gbkToUtf8(Text(requests[0].nickname))), name);
    QCOMPARE(requests[0].path, std::string("/pubgx/ajax2"));
    // The whole query is compared as a list, so the order of the keys counts too, and so do the
    // empty "callback" and "_". The nickname is taken from the request itself, having been checked
    // as readable text just above.
    const std::vector<std::pair<std::string, std::string>> query{
        {"callback", ""}, {"nickname", requests[0].nickname}, {"list", "2"}, {"_", ""}};
    QVERIFY(requests[0].query == query);

    const std::vector<RecordedRequest> avatars = avatarRequests();
    QCOMPARE(avatars.size(), size_t{1});
    QCOMPARE(QString::fromStdString(avatars[0].path),
             "/steamcommunity/public/images/avatars/" + hash + "_full.jpg");
    // The session keeps the hash as cut from the raw JSON, where a slash is written with a
    // backslash before it: "3b/3b7f..." is stored as "3b\/3b7f...".
    QCOMPARE(utf8(session_->avatarHash), QString(hash).replace("/", "\\/"));
  }

  void secondLookUpReplacesEverything() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    click(windowProgram, ControlId::Avatar);
    window.setContent(ControlId::NameBox, "no-such-player");
    click(windowProgram, ControlId::Avatar);
    // After a look-up without a result all seven captions are empty: neither the earlier player's
    // figures nor the "0" of the start remain.
    QCOMPARE(overviewCaptions(windowProgram), QStringList(7, QString()));
    QVERIFY(avatarBox(windowProgram)->pixmap().isNull());
    QVERIFY(session_->avatarHash.empty());
    // The link stays visible although there is no avatar now; once shown, a failed look-up does
    // not hide it.
    QVERIFY(window.visible(ControlId::AvatarLink));
  }

  void failedLookUpsEmptyTheFigures_data() {
    QTest::addColumn<bool>("stoppedServer");
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown name") << false << "nobody-by-this-name";
    QTest::newRow("empty name") << false << "";
    QTest::newRow("answer that is not JSON") << false << "bad-gateway";
    QTest::newRow("stopped server") << true << "LarkHunter";
  }
  void failedLookUpsEmptyTheFigures() {
    QFETCH(bool, stoppedServer);
    QFETCH(QString, name);
    ProgramConstants broken = constants();
    // Only the statistics host is replaced. The image host keeps running, so the default avatar
    // can still load first.
    if (stoppedServer) broken.statsServiceHost = stoppedStatsHost_;

    app::ProgramWindow windowProgram(broken, *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    // Loads the default avatar, so that the box is full before the look-up. Without this step the
    // empty box checked further down would prove nothing.
    window.raiseCreated();
    QVERIFY(settled(windowProgram));
    QVERIFY(!avatarBox(windowProgram)->pixmap().isNull());
    window.setContent(ControlId::NameBox, gbk(name));
    click(windowProgram, ControlId::Avatar);
    QCOMPARE(overviewCaptions(windowProgram), QStringList(7, QString()));
    // No avatar in the answer: "_full.jpg" right behind the folder is asked for all the
    // same, and its error page leaves the box empty.
    QVERIFY(avatarBox(windowProgram)->pixmap().isNull());
    // back() because the first avatar request was the one for the default avatar.
    QCOMPARE(avatarRequests().back().path,
             std::string("/steamcommunity/public/images/avatars/_full.jpg"));
    QVERIFY(window.visible(ControlId::AvatarLink));

    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(window.currentPage(ControlId::Pages), 4);
    // The squad look-up fails in the same way: it still switches the page, and all five figures
    // become empty text.
    QCOMPARE(squadCaptions(windowProgram), QStringList(5, QString()));
  }

  void squadLookUpKeepsTheOverview() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    click(windowProgram, ControlId::Avatar);
    const QStringList overview = overviewCaptions(windowProgram);
    // Kept as an image so that the pixels can be compared after the squad look-up.
    const QImage avatar = avatarBox(windowProgram)->pixmap().toImage();

    // From here the name box and the overview belong to different players, which shows whether the
    // squad look-up touches anything besides its own labels.
    window.setContent(ControlId::NameBox, "quiet_fox");
    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(window.currentPage(ControlId::Pages), 4);
    QCOMPARE(squadCaptions(windowProgram), (QStringList{"12", "2", "0", "2", "0.3333333333333"}));
    QCOMPARE(overviewCaptions(windowProgram), overview);
    QCOMPARE(avatarBox(windowProgram)->pixmap().toImage(), avatar);

    window.setContent(ControlId::NameBox, "LarkHunter");
    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(squadCaptions(windowProgram), (QStringList{"64", "23", "5", "9", "2.5"}));
    // The latest of the three requests sent so far. Region, type and season are fixed parts of a
    // squad look-up; the overview sends "list" instead.
    const RecordedRequest squad = serviceRequests().back();
    const std::vector<std::pair<std::string, std::string>> query{
        {"callback", ""}, {"nickname", "LarkHunter"}, {"region", "as"}, {"type", "squad"},
        {"season", "2017-pre5"}, {"_", ""}};
    QVERIFY(squad.query == query);

    // The full-size avatar is still the overview's player, read from the raw answer.
    click(windowProgram, ControlId::AvatarLink);
    // Polled, because the opener writes its log some time after the click. The name box last held
    // LarkHunter, as did the overview, and the address is LarkHunter's full-size picture.
    QTRY_COMPARE(openedUrls(),
                 QStringList{"1|https://" + QString::fromStdString(service_->imageHost()) +
                             "/steamcommunity/public/images/avatars/3b/"
                             "3b7f8d46d541e7a78a3320f5d0c77cdd247659d5_full.jpg"});

    // An overview after the squad look-up: the squad figures stay as they were.
    window.setContent(ControlId::NameBox, "quiet_fox");
    click(windowProgram, ControlId::Avatar);
    QCOMPARE(overviewCaptions(windowProgram),
             (QStringList{"31", "0", "6", "14", "412", "1203.75", "2017-12-02 09:41:55"}));
    QCOMPARE(squadCaptions(windowProgram), (QStringList{"64", "23", "5", "9", "2.5"}));
  }

  void squadWithEmptyBoxStillSwitchesAndAsks() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "");
    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(window.currentPage(ControlId::Pages), 4);
    const std::vector<RecordedRequest> requests = serviceRequests();
    QCOMPARE(requests.size(), size_t{1});
    // hasNickname separates a nickname sent empty from one not sent at all; the nickname text
    // would be empty in both cases.
    QVERIFY(requests[0].hasNickname);
    QCOMPARE(requests[0].nickname, std::string());
  }

  // The squad look-up touches neither the avatar, its download, "标签EX22", nor the
  // overview's raw answer and cut hash: before any overview and after one.
  void squadLookUpLeavesTheAvatarAlone() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(squadCaptions(windowProgram), (QStringList{"64", "23", "5", "9", "2.5"}));
    QVERIFY(!session_->squadResponse.empty());
    QVERIFY(avatarRequests().empty());
    QVERIFY(avatarBox(windowProgram)->pixmap().isNull());
    QVERIFY(!window.visible(ControlId::AvatarLink));
    // Overview and squad keep their raw answers in separate fields of the session: squadResponse
    // is filled by now, while the overview's fields are still empty.
    QVERIFY(session_->overviewResponse.empty());
    QVERIFY(session_->avatarHash.empty());

    click(windowProgram, ControlId::Avatar);
    // Copies, because the session's own fields are what a wrongly behaving squad look-up would
    // change.
    const Text overview = session_->overviewResponse;
    const Text hash = session_->avatarHash;
    const std::size_t avatarsFetched = avatarRequests().size();
    window.setContent(ControlId::NameBox, "quiet_fox");
    click(windowProgram, ControlId::SquadButton);
    QCOMPARE(session_->overviewResponse, overview);
    QCOMPARE(session_->avatarHash, hash);
    // The same count as before the click means that quiet_fox's avatar was not fetched.
    QCOMPARE(avatarRequests().size(), avatarsFetched);
  }

  // Only the controls of the binding table react to a click; every other label
  // (the microblog line included), picture box and group box does nothing.
  void unboundControlsDoNothing() {
    const std::set<ControlId> bound{
        ControlId::OverviewButton, ControlId::ToolsButton,  ControlId::AboutButton,
        ControlId::NameBox,        ControlId::TutorialLink, ControlId::FeedbackLink,
        ControlId::ProfileLink,    ControlId::PowerSwitch,  ControlId::Avatar,
        ControlId::AvatarLink,     ControlId::SquadButton,  ControlId::Preset1Install,
        ControlId::Preset2Install};
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    auto* tab = qobject_cast<QStackedWidget*>(window.controlWidget(ControlId::Pages));
    QVERIFY(tab != nullptr);
    int clicked = 0;
    // Walks all widgets at any depth below the window, so a control added to the layout later is
    // tried without being listed here.
    for (QWidget* control : window.findChildren<QWidget*>()) {
      const QString name = control->objectName();
      const bool clickable = qobject_cast<Label*>(control) || qobject_cast<PictureBox*>(control) ||
                             qobject_cast<GroupBox*>(control);
      const std::optional<ControlId> id = controlNamed(name.toStdString());
      // Skips widgets of other kinds, those whose object name is not a control of the program, and
      // those that are meant to react.
      if (!clickable || !id || bound.count(*id) != 0) continue;
      // Show the control's page first, so the click lands on a visible control.
      for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        // The ancestor directly below the stacked widget is the page the control is on.
        if (w->parentWidget() == tab) tab->setCurrentWidget(w);
      }
      // Read after the page was switched for this control, so only a change made by the clicks
      // counts.
      const int page = window.currentPage(ControlId::Pages);
      // One click near the corner and one in the middle, as a control may react in one place and
      // not in another.
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(2, 2));
      QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
      QVERIFY2(window.currentPage(ControlId::Pages) == page, qPrintable(name));
      QVERIFY2(window.content(ControlId::NameBox) == Text("LarkHunter"), qPrintable(name));
      QVERIFY2(service_->requests().empty(), qPrintable(name));
      QVERIFY2(!window.visible(ControlId::AvatarLink), qPrintable(name));
      ++clicked;
    }
    // The labels, the squad plate and the group boxes of the layout that carry no handler.
    QCOMPARE(clicked, 36);
    click(windowProgram, ControlId::TutorialLink);  // a line that is sure to come, so the wait has an end
    // Had one of the clicks above opened an address, its line would be in the log as well, and the
    // count or the first line would differ.
    QTRY_COMPARE(openedUrls().size(), 1);
    QCOMPARE(openedUrls().first(), QString("1|https://video.example.test/video/av170001/"));
  }

  void nameGoesIntoTheQueryUnchanged() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    // Holds the three things a query usually escapes: a blank, an ampersand and a character
    // outside ASCII.
    window.setContent(ControlId::NameBox, gbk("a b&c中"));
    click(windowProgram, ControlId::Avatar);
    const std::vector<RecordedRequest> requests = serviceRequests();
    QCOMPARE(requests.size(), size_t{1});
    qInfo() << "request target:" << QByteArray::fromStdString(requests[0].target);
    // "&" starts a further key; the blank stays a blank; the character arrives in GBK.
    const std::vector<std::pair<std::string, std::string>> query{
        {"callback", ""}, {"nickname", "a b"}, {"c\xD6\xD0", ""}, {"list", "2"}, {"_", ""}};
    QVERIFY(requests[0].query == query);
    // The service saw the name "a b", for which it has no player, so the figures are empty.
    QCOMPARE(overviewCaptions(windowProgram), QStringList(7, QString()));
  }

  void hintIsSentWhileInTheBox() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    click(windowProgram, ControlId::Avatar);
    const std::vector<RecordedRequest> requests = serviceRequests();
    QCOMPARE(requests.size(), size_t{1});
    // The box is never clicked here, so it still holds its starting hint, and the look-up sends
    // that hint as if it were a name.
    QCOMPARE(utf8(Text(requests[0].nickname)), QString("请输入游戏ID点击头像查询..."));
  }

  // The near misses differ from the hint by one blank, one full stop or the case of two letters.
  // Each has to survive the click, since it may be something the user typed.
  void clearIdHintDropsOnlyTheExactHint_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("the hint") << "请输入游戏ID点击头像查询..." << "";
    QTest::newRow("hint and a blank") << "请输入游戏ID点击头像查询... " << "请输入游戏ID点击头像查询... ";
    QTest::newRow("one full stop fewer") << "请输入游戏ID点击头像查询.." << "请输入游戏ID点击头像查询..";
    QTest::newRow("letter case") << "请输入游戏id点击头像查询..." << "请输入游戏id点击头像查询...";
    QTest::newRow("a typed name") << "LarkHunter" << "LarkHunter";
    QTest::newRow("already empty") << "" << "";
  }
  void clearIdHintDropsOnlyTheExactHint() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, gbk(before));
    click(windowProgram, ControlId::NameBox);
    QCOMPARE(utf8(window.content(ControlId::NameBox)), after);
    // A second click must change nothing further: an emptied box stays empty and other text stays
    // as it is.
    click(windowProgram, ControlId::NameBox);
    QCOMPARE(utf8(window.content(ControlId::NameBox)), after);
  }

  // Uses the text the box really holds at the start, where the rows above set the hint themselves.
  // The two would part if the layout's hint and the one compared on a click ever differed.
  void firstClickIntoTheBoxAtStartEmptiesIt() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    click(windowProgram, ControlId::NameBox);
    QCOMPARE(window.content(ControlId::NameBox), Text());
  }

  // Page 3 is the one shown at the start, so the last two rows expect it to stay, whether the
  // control leads there or has no handler.
  void pageButtons_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<int>("page");
    QTest::newRow("战绩总览") << ControlId::OverviewButton << 1;
    QTest::newRow("SOLO") << ControlId::ToolsButton << 2;
    QTest::newRow("DUO, the page already shown") << ControlId::AboutButton << 3;
    QTest::newRow("SQDUO rim does nothing") << ControlId::SquadPlate << 3;
  }
  void pageButtons() {
    QFETCH(ControlId, control);
    QFETCH(int, page);
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    QWidget* widget = window.controlWidget(control);
    QVERIFY(widget != nullptr);
    // The corner of each plate; for SQDUO that is outside the squad label over it.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(window.currentPage(ControlId::Pages), page);
    QCOMPARE(window.content(ControlId::NameBox), Text("LarkHunter"));
    QVERIFY(service_->requests().empty());
    // Captions still at "0" show that switching to a page starts no look-up.
    for (const ControlId label : kOverviewLabels) QCOMPARE(utf8(window.caption(label)), QString("0"));
  }

  // The expected lines carry the opener's argument count: the feedback address has several "&"
  // signs and still has to arrive as one argument.
  void linkLabelsHandTheirTargetsToTheOpener_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("标签EX24 tutorial") << ControlId::TutorialLink
                                       << QStringList{"1|https://video.example.test/video/av170001/"};
    QTest::newRow("标签EX23 feedback")
        << ControlId::FeedbackLink << QStringList{"1|http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes"};
    QTest::newRow("标签EX5 profile") << ControlId::ProfileLink
                                     << QStringList{"1|http://community.example.test/id/qelbrunix/"};
  }
  void linkLabelsHandTheirTargetsToTheOpener() {
    QFETCH(ControlId, control);
    QFETCH(QStringList, opened);
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    click(windowProgram, control);
    QTRY_COMPARE(openedUrls(), opened);
    QCOMPARE(window.currentPage(ControlId::Pages), 3);
  }

  void startUpShowsTheDefaultAvatar() {
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    // This call starts the download of the default avatar. Tests that leave it out begin with an
    // empty box and an empty list of avatar requests.
    window.raiseCreated();
    window.show();
    QVERIFY(settled(windowProgram));
    QVERIFY(showsAvatarWithFigure(avatarBox(windowProgram), QColor("#c9ced6")));
    QCOMPARE(avatarRequests().size(), size_t{1});
    QCOMPARE(avatarRequests()[0].path,
             "/steamcommunity/public/images/avatars/" + std::string(kDefaultAvatar) + "_full.jpg");
  }

  void startUpWithoutImageHostShowsAnEmptyAvatar_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("connection refused") << 0;
    QTest::newRow("host that does not exist") << 1;
    QTest::newRow("host that never finishes the handshake") << 2;
  }
  void startUpWithoutImageHostShowsAnEmptyAvatar() {
    QFETCH(int, kind);
    // Built for every row but used only by the third. Declared before the window, it keeps its
    // port open until the window is gone.
    SilentPort silent;
    ProgramConstants unreachable = constants();
    // Names below ".invalid" are reserved and do not resolve, so the second row fails at the name
    // look-up, before any connection is tried.
    unreachable.imageNetworkHost = kind == 0   ? Text(stoppedImageHost_)
                                   : kind == 1 ? Text("avatars.invalid")
                                               : Text("127.0.0.1:" + std::to_string(silent.port()));
    QElapsedTimer clock;
    clock.start();
    app::ProgramWindow windowProgram(unreachable, *session_);
    app::MainWindow& window = windowProgram.window();
    window.raiseCreated();
    window.show();
    // The window has to be on screen before the download is waited for. The time it took is only
    // logged, since a fixed bound would depend on the machine.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qInfo() << "window shown after" << clock.elapsed() << "ms with a connect limit of"
            << activeLimits().connectSeconds << "s";
    QVERIFY(settled(windowProgram));
    QVERIFY(avatarBox(windowProgram)->pixmap().isNull());
    // Everything else still works.
    window.setContent(ControlId::NameBox, "LarkHunter");
    click(windowProgram, ControlId::Avatar);
    // The figures come from the other host, so a missing image host must not keep them back.
    QCOMPARE(utf8(window.caption(ControlId::Rounds)), QString("152"));
  }

  // The answer arrives over plain HTTP, so its avatar text is distrusted: only the image
  // network's own form is downloaded and opened; anything else counts as no avatar.
  void avatarTextIsCheckedBeforeItIsUsed_data() {
    QTest::addColumn<QString>("avatarText");
    // "_full.jpg" without a folder or hash before it is what is requested when the answer's avatar
    // text is refused.
    QTest::addColumn<QString>("requestedName");  // what the image host is asked for
    const QString hex40 = "3b7f8d46d541e7a78a3320f5d0c77cdd247659d5";
    QTest::newRow("real form, escaped slash") << "3b\\/" + hex40 << "3b/" + hex40 + "_full.jpg";
    QTest::newRow("real form, plain slash") << "3b/" + hex40 << "3b/" + hex40 + "_full.jpg";
    QTest::newRow("path climbing") << "..\\/..\\/..\\/..\\/evil?x=" << "_full.jpg";
    // 38 hex digits and "?x" make 40 characters, so the length is right and only the check of the
    // characters can refuse it. The next row is the reverse: good digits, but 39 of them.
    QTest::newRow("query") << "3b\\/" + hex40.left(38) + "?x" << "_full.jpg";
    QTest::newRow("wrong length") << "3b\\/" + hex40.left(39) << "_full.jpg";
    QTest::newRow("not hex") << "3b\\/" + QString(40, 'g') << "_full.jpg";
  }
  void avatarTextIsCheckedBeforeItIsUsed() {
    QFETCH(QString, avatarText);
    QFETCH(QString, requestedName);
    const std::string imageHost = service_->imageHost();
    // The answer has round brackets about the JSON because the request's callback name is empty.
    // Slashes are escaped as the service writes them, and the row's avatar text is put in as raw
    // JSON.
    const std::string body = "({\"data\":{\"detail\":{\"baseInfo\":{\"RoundsPlayed\":7},"
                             "\"avatar\":\"https:\\/\\/" + imageHost +
                             "\\/steamcommunity\\/public\\/images\\/avatars\\/" +
                             avatarText.toStdString() + ".jpg\"}}})";
    RawTestServer crafted(
        byPath({{"/pubgx/ajax2", respond(httpResponse(200, "OK", {"Content-Type: text/javascript"}, body))}}));
    ProgramConstants craftedConstants = constants();
    craftedConstants.statsServiceHost = "127.0.0.1:" + std::to_string(crafted.port());

    {
      // The inner block ends the window before the crafted server it talks to goes away.
      app::ProgramWindow windowProgram(craftedConstants, *session_);
      app::MainWindow& window = windowProgram.window();
      window.show();
      window.setContent(ControlId::NameBox, "LarkHunter");
      click(windowProgram, ControlId::Avatar);
      // Seven rounds prove that the answer itself was accepted; only its avatar text is judged
      // separately.
      QCOMPARE(utf8(window.caption(ControlId::Rounds)), QString("7"));
      click(windowProgram, ControlId::AvatarLink);
    }

    const QString folder = "/steamcommunity/public/images/avatars/";
    const std::vector<RecordedRequest> avatars = avatarRequests();
    // Exactly one: the window was never told that it was created, so the default avatar is not
    // among the requests.
    QCOMPARE(avatars.size(), size_t{1});
    // The target is compared rather than the path, so that a query slipped in through the avatar
    // text would show.
    QCOMPARE(QString::fromStdString(avatars[0].target), folder + requestedName);
    // The link handed to the browser must pass the same check as the download and name the same
    // file.
    QTRY_COMPARE(openedUrls(), QStringList{"1|https://" + QString::fromStdString(imageHost) + folder +
                                           requestedName});
  }

  // The statistics service may move a look-up only within its own host and port: a
  // redirect to another port (a local admin page, say) is not followed.
  void lookUpFollowsNoRedirectToAnotherPort() {
    // The other port would answer with a good overview of 99 rounds, so a followed redirect would
    // show as a figure and not only as a request.
    RawTestServer admin(byPath({{"/admin", respond(httpResponse(
        200, "OK", {}, "({\"data\":{\"detail\":{\"baseInfo\":{\"RoundsPlayed\":99}}}})"))}}));
    RawTestServer moving(byPath(
        {{"/pubgx/ajax2", respond(httpResponse(302, "Found", {"Location: " + admin.url("/admin")}, ""))}}));
    ProgramConstants movedConstants = constants();
    movedConstants.statsServiceHost = "127.0.0.1:" + std::to_string(moving.port());

    {
      app::ProgramWindow windowProgram(movedConstants, *session_);
      app::MainWindow& window = windowProgram.window();
      window.show();
      window.setContent(ControlId::NameBox, "LarkHunter");
      click(windowProgram, ControlId::Avatar);
      QCOMPARE(overviewCaptions(windowProgram), QStringList(7, QString()));
      click(windowProgram, ControlId::SquadButton);
      QCOMPARE(squadCaptions(windowProgram), QStringList(5, QString()));
    }
    // Checked besides the captions: empty figures alone would not show whether the other port was
    // contacted.
    QVERIFY(admin.requests().empty());
  }

  // The program's own start-up: the window is shown at once, before the default avatar
  // has arrived, and the avatar appears when the image host finally answers.
  void realStartUpShowsTheWindowBeforeTheAvatar_data() {
    QTest::addColumn<bool>("served");
    QTest::newRow("image host answering late") << true;
    QTest::newRow("image host refusing") << false;
  }
  void realStartUpShowsTheWindowBeforeTheAvatar() {
    QFETCH(bool, served);
    ProgramConstants startConstants = constants();
    if (!served) startConstants.imageNetworkHost = stoppedImageHost_;
    // Matters for the served row only; in the other the image host is one that has stopped, and
    // nothing reaches this service.
    service_->holdAvatars();
    int shows = 0;
    bool emptyAtShow = false;
    bool checked = false;
    bool avatarInTheEnd = false;
    ShowWatcher watcher([&](QWidget* widget) {
      auto* window = qobject_cast<app::MainWindow*>(widget);
      // shows counts each time a main window is shown, but only the first one is looked at. The
      // count is checked at the end: a window shown twice would flicker.
      if (window == nullptr || shows++ > 0) return;
      emptyAtShow =
          qobject_cast<PictureBox*>(window->controlWidget(ControlId::Avatar))->pixmap().isNull();
    });
    qApp->installEventFilter(&watcher);
    // The findings leave the callback through variables, because a QVERIFY inside it ends only the
    // callback and not the test.
    const int exitCode = runStartUp(startConstants, [&](app::ProgramWindow& program) {
      checked = program.window().isVisible();
      if (served) {
        // The window is up while the image host still holds the answer.
        QVERIFY(QTest::qWaitFor([&] { return avatarRequests().size() == 1; }, 10000));
        QVERIFY(avatarBox(program)->pixmap().isNull());
        service_->releaseHeld();
      }
      QVERIFY(settled(program));
      avatarInTheEnd = showsAvatarWithFigure(avatarBox(program), QColor("#c9ced6"));
      // Destroying the window ends the message loop, and with it startUp.
      program.window().destroyLater();
    });
    QCOMPARE(exitCode, 0);
    qApp->removeEventFilter(&watcher);
    QVERIFY(checked);
    QCOMPARE(shows, 1);
    QVERIFY(emptyAtShow);
    // With the image host refusing, the start-up still ends with exit code 0 and merely leaves the
    // box empty.
    QCOMPARE(avatarInTheEnd, served);
  }

  // While a look-up waits for a silent service the window answers: pages switch, links
  // open, the busy cursor shows; the figures come when the answer does.
  void windowStaysAliveDuringAHangingLookUp() {
    service_->holdStatisticsFor("LarkHunter");
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    // Not click(), which would wait for the look-up to finish while its answer is held back.
    clickOnly(windowProgram, ControlId::Avatar);
    // Once the service has recorded the request, the look-up is truly waiting for its answer and
    // no longer on its way there.
    QVERIFY(QTest::qWaitFor([&] { return serviceRequests().size() == 1; }, 10000));
    QVERIFY(windowProgram.busy());
    QCOMPARE(window.cursor().shape(), Qt::BusyCursor);

    clickOnly(windowProgram, ControlId::OverviewButton);
    QCOMPARE(window.currentPage(ControlId::Pages), 1);
    clickOnly(windowProgram, ControlId::TutorialLink);
    QTRY_COMPARE(openedUrls(), QStringList{"1|https://video.example.test/video/av170001/"});
    // Neither switching the page nor opening a link may end or replace the running look-up.
    QVERIFY(windowProgram.busy());
    QCOMPARE(utf8(window.caption(ControlId::Rounds)), QString("0"));

    service_->releaseHeld();
    QVERIFY(settled(windowProgram));
    QVERIFY(!windowProgram.busy());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(utf8(window.caption(ControlId::Rounds)), QString("152"));
  }

  // A look-up started while another runs replaces it: the older one's answer, when it
  // finally comes, changes nothing.
  void newerLookUpReplacesAHangingOne_data() {
    QTest::addColumn<ControlId>("second");
    QTest::newRow("overview after overview") << ControlId::Avatar;
    QTest::newRow("squad after overview") << ControlId::SquadButton;
  }
  void newerLookUpReplacesAHangingOne() {
    QFETCH(ControlId, second);
    service_->holdStatisticsFor("LarkHunter");
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    window.setContent(ControlId::NameBox, "LarkHunter");
    clickOnly(windowProgram, ControlId::Avatar);
    // The older request has to be at the service before the newer one starts, or nothing would be
    // hanging to be replaced.
    QVERIFY(QTest::qWaitFor([&] { return serviceRequests().size() == 1; }, 10000));

    window.setContent(ControlId::NameBox, "quiet_fox");
    click(windowProgram, second);
    // The state after the newer look-up; everything below is compared with it once the older
    // answer has been let go.
    const QStringList overview = overviewCaptions(windowProgram);
    const QStringList squad = squadCaptions(windowProgram);
    const Text answer = session_->overviewResponse;
    const QImage avatar = avatarBox(windowProgram)->pixmap().toImage();
    if (second == ControlId::Avatar) {
      QCOMPARE(overview, (QStringList{"31", "0", "6", "14", "412", "1203.75", "2017-12-02 09:41:55"}));
    } else {
      QCOMPARE(squad, (QStringList{"12", "2", "0", "2", "0.3333333333333"}));
      // The overview that was replaced never filled its labels, so they still show their starting
      // "0", not empty text.
      QCOMPARE(overview, QStringList(7, "0"));
    }

    service_->releaseHeld();
    // Gives the late answer time to arrive. The window may already count as idle, so settled()
    // alone could return before a wrongly applied answer had changed anything.
    QTest::qWait(300);
    QVERIFY(settled(windowProgram));
    QCOMPARE(overviewCaptions(windowProgram), overview);
    QCOMPARE(squadCaptions(windowProgram), squad);
    QCOMPARE(session_->overviewResponse, answer);
    QCOMPARE(avatarBox(windowProgram)->pixmap().toImage(), avatar);
  }

  // The exit box answered OK while a look-up hangs: the loop ends and the exit handlers
  // run once; the hanging exchange is cancelled, not waited for.
  void exitDuringAHangingLookUp() {
    service_->holdStatisticsFor("LarkHunter");
    // Static because the handler is kept outside this function and captures nothing. A static
    // keeps its value between runs, hence the reset on the next line.
    static int handlerRuns = 0;
    handlerRuns = 0;
    exitHandlers().add([] { ++handlerRuns; });
    bool driven = false;
    QElapsedTimer sinceOk;
    const int exitCode = runStartUp(constants(), [&](app::ProgramWindow& program) {
      program.window().setContent(ControlId::NameBox, "LarkHunter");
      clickOnly(program, ControlId::Avatar);
      QVERIFY(QTest::qWaitFor([&] { return serviceRequests().size() == 1; }, 10000));
      QVERIFY(program.busy());
      driven = true;
      // Answers the exit box as soon as it is up.
      auto* answer = new QTimer(qApp);
      // The exit box is modal: the click on the power switch does not return until the box is
      // closed. Its answer therefore has to come from a timer, which the box's own message loop
      // keeps running, and the timer has to be started before the click.
      QObject::connect(answer, &QTimer::timeout, [answer, &sinceOk] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer ticks every 10 ms, also before the box is up; such a tick does nothing and the
        // next one looks again.
        if (box == nullptr) return;
        sinceOk.start();
        box->button(QMessageBox::Ok)->click();
        // deleteLater rather than delete, since this code runs inside the timer's own signal.
        answer->deleteLater();
      });
      answer->start(10);
      clickOnly(program, ControlId::PowerSwitch);
    });
    QCOMPARE(exitCode, 0);
    // Only logged, not checked against a bound. LarkHunter's answer is held until cleanup()
    // releases it, so the return cannot have waited for it.
    qInfo() << "start-up returned" << sinceOk.elapsed() << "ms after OK, with the answer still held";
    // Shows that the callback got past its own checks; if one of them failed, the exit code and
    // the handler count would describe another course of events.
    QVERIFY(driven);
    QCOMPARE(handlerRuns, 1);
  }
};

// Supplies main with an application object and runs the private slots as tests. The .moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(StatsWindowTest)
#include "stats_window_test.moc"
