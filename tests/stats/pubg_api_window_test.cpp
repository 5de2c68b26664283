// The look-ups on the official statistics API in the real window, against the local
// stand-in (HTTPS on 127.0.0.1): the figures of both pages, what the requests carry,
// the two-minute cache, every failure's message, and the key dialog. Each test keeps
// its settings in a temporary folder; the message boxes and the key dialog are
// answered by a script as they come up.
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/program_window.h"
#include "stats/lookup_session.h"
#include "settings/user_settings.h"
#include "tests/stats/modal_answers.h"
#include "text/gbk.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/stats_service/stats_service.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

using namespace larkbox;
using larkbox::tools::ApiRequest;
using larkbox::tools::PubgApiService;
using larkbox::tools::PubgApiServiceOptions;
using larkbox::testing::ModalAnswers;

namespace {

// The local service is told in init() to accept this key; a request with another one is answered
// as refused.
constexpr char kKey[] = "larkbox-test-key-7f3a";
// The tests compare the whole text of a box, so a change of wording in the program has to be made
// here too.
constexpr char kPrompt[] = "请输入PUBG官方API密钥（可在 developer.pubg.com 免费申请）";
constexpr char kNotFound[] = "没有找到这个玩家（名字区分大小写）";
constexpr char kKeyRefused[] = "API密钥无效，请重新输入";
constexpr char kNoConnection[] = "无法连接到数据服务";
// 2026-12-16 13:14:03 UTC: the clock the session reads in these tests.
constexpr qint64 kNow = 1797426843;

// The order is that of the expected lists in the data rows, with the time of the answer as the
// seventh. captions() pairs labels and figures by position alone.
const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins,     ControlId::Top10s,
                                     ControlId::Kills,  ControlId::BestRank, ControlId::BestRating,
                                     ControlId::Updated};
// Top tens come before wins here, unlike in the overview. The length of five also selects the
// other captions() overload.
const ControlId kSquadLabels[] = {ControlId::SquadRounds, ControlId::SquadTop10s,
                                  ControlId::SquadWins, ControlId::SquadMostKills,
                                  ControlId::SquadKda};

// The window takes and gives GBK text, while the expectations are QStrings; these two helpers are
// the crossing.
QString utf8(const Text& gbk) { return QString::fromStdString(gbkToUtf8(gbk)); }
Text gbk(const QString& text) { return utf8ToGbk(text.toStdString()); }

// The expected time is formatted in the machine's own time zone, so the tests hold wherever they
// run.
QString localTime(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd HH:mm:ss");
}

}  // namespace

// One local API service lives through the whole run, while init() renews the settings folder, the
// session and the clock for each data row. A test stores a key or leaves it out, queues its
// answers to dialogs, builds a window on the shared session and clicks; then it compares captions,
// boxes and recorded requests.
class PubgApiWindowTest : public QObject {
  Q_OBJECT

 private:
  PubgApiServiceOptions options_ = PubgApiServiceOptions::forBuild();
  std::unique_ptr<PubgApiService> api_;
  // The address of a service that was started and stopped again, for the row that needs a refused
  // connection.
  std::string stoppedApiHost_;
  std::unique_ptr<ScopedLimitsForTest> shortLimits_;
  std::unique_ptr<QTemporaryDir> settings_;
  // Holds what was looked up, the season included. It is kept outside the window so that two
  // windows in one test can share it.
  std::unique_ptr<LookUpSession> session_;
  // Seconds since 1970. Adding to it ages the session's answers without waiting.
  qint64 now_ = kNow;

  // Reads the settings folder and the service's host, so it can be called only between init() and
  // cleanup().
  ProgramConstants constants() const {
    ProgramConstants constants;
    // A host ending in .invalid counts as a placeholder, so without a key there is no service to
    // fall back on and the look-up asks for one.
    constants.statsServiceHost = "stats-service.invalid";
    constants.pubgApiHost = api_->host();
    constants.imageNetworkHost = "127.0.0.1:1";  // never asked: no test raises the created event
    constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
    constants.caFile = options_.certFile;
    // The standard command that does nothing and succeeds, so no browser can open during a test.
    constants.urlOpener = "true";
    constants.settingsFolder = settingsFolder();
    return constants;
  }
  std::string settingsFolder() const { return settings_->path().toStdString(); }
  // The program makes this file below the settings folder when a key is stored; the tests look at
  // its presence and its permissions.
  QString settingsFile() const { return settings_->filePath("larkbox/larkbox.ini"); }

  // A click, and everything it starts (the boxes it opens included) run to the end.
  static void click(app::ProgramWindow& program, ControlId control) {
    app::MainWindow& window = program.window();
    QWidget* widget = window.controlWidget(control);
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    // Waiting runs the event loop, which the background work needs to hand its results to the
    // window. The 20 seconds leave room above the 10-second deadline of one exchange.
    QVERIFY(QTest::qWaitFor([&] { return program.backgroundIdle(); }, 20000));
  }
  // The control decides the page: the avatar starts the overview look-up, the squad button the
  // squad one. The name goes into the box as GBK, as the program expects it.
  static void lookUp(app::ProgramWindow& program, const QString& name,
                     ControlId control = ControlId::Avatar) {
    app::MainWindow& window = program.window();
    window.setContent(ControlId::NameBox, gbk(name));
    click(program, control);
  }

  // The array's length is part of the parameter type, so the compiler picks this overload for the
  // seven overview labels and the next one for the five squad labels.
  static QStringList captions(app::ProgramWindow& program, const ControlId (&labels)[7]) {
    app::MainWindow& window = program.window();
    QStringList texts;
    for (const ControlId label : labels) texts << utf8(window.caption(label));
    return texts;
  }
  static QStringList captions(app::ProgramWindow& program, const ControlId (&labels)[5]) {
    app::MainWindow& window = program.window();
    QStringList texts;
    for (const ControlId label : labels) texts << utf8(window.caption(label));
    return texts;
  }

  // Targets in the order the service recorded them, with the escapes still in place, so that both
  // the sequence and the encoding can be compared.
  QStringList requestedPaths() const {
    QStringList paths;
    for (const ApiRequest& request : api_->requests())
      paths << QString::fromStdString(request.target);
    return paths;
  }

  // The season id is the one the local season list marks as current; it is written out here so
  // that a wrong choice of season shows as a different path.
  static QString lastSeasonPath(const QString& accountId) {
    return "/shards/steam/players/" + accountId +
           "/seasons/division.bro.official.pc-2018-36/ranked";
  }

 private slots:
  void initTestCase() {
    api_ = std::make_unique<PubgApiService>(options_);
    QVERIFY(api_->start());
    {
      // Starting the service gets it a port; leaving the block closes it. The address stays valid
      // in form, but nothing listens there any more.
      PubgApiService stopped(options_);
      QVERIFY(stopped.start());
      stoppedApiHost_ = stopped.host();
    }
    // Short limits let a look-up that hangs fail within seconds and not hold up the run.
    ExchangeLimits limits;
    limits.connectSeconds = 2;
    limits.stallSeconds = 2;
    limits.deadlineSeconds = 10;
    shortLimits_ = std::make_unique<ScopedLimitsForTest>(limits);
    // The service's certificate comes from the build, not from a known authority, so HTTPS to it
    // would fail without this.
    setTrustedCaFile(options_.certFile);
  }

  void cleanupTestCase() {
    setTrustedCaFile("");
    shortLimits_.reset();
    api_.reset();
  }

  void init() {
    // The service outlives the single test, so its records and its settings have to be put back,
    // or the counts below would include earlier requests.
    api_->clearRequests();
    api_->setAcceptedKey(kKey);
    // Zero means no limit; so the service sends a 429 on account of the budget only where a test
    // sets one.
    api_->setRequestBudget(0);
    api_->setRateLimitReset(std::nullopt);
    // An empty folder means that no key is stored until the test stores one.
    settings_ = std::make_unique<QTemporaryDir>();
    QVERIFY(settings_->isValid());
    now_ = kNow;
    session_ = std::make_unique<LookUpSession>();
    // The function reads now_ at every call, so a later change of now_ is seen by a session
    // already in use.
    session_->clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(now_));
    };
  }

  void cleanup() {
    // The windows are locals of the tests and refer to the session; they are gone by the time this
    // runs.
    session_.reset();
    settings_.reset();
  }

  // The rows list six figures. The seventh, the time, depends on the time zone and is added in the
  // test.
  void overviewFillsTheSevenFigures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encodedName");
    QTest::addColumn<QString>("accountId");
    QTest::addColumn<QStringList>("figures");
    QTest::newRow("ranked in two modes") << "LarkHunter"
                                         << "LarkHunter"
                                         << "account.3b7f8d46d541e7a78a3320f5d0c77cdd"
                                         << QStringList{"192", "13", "60", "325", "铂金 5", "2781"};
    // Zero wins show as "0", since the record says so; the missing ranked record shows as two
    // dashes.
    QTest::newRow("no ranked record, zero wins") << "quiet_fox"
                                                 << "quiet_fox"
                                                 << "account.237e86cfe659fa9e481f3708eb5a217c"
                                                 << QStringList{"31", "0", "6", "14", "-", "-"};
    QTest::newRow("Chinese name") << "雪夜狼"
                                  << "%E9%9B%AA%E5%A4%9C%E7%8B%BC"
                                  << "account.ff07651246d590939e5835737fbb61af"
                                  << QStringList{"1208", "143", "522", "4876", "钻石 1", "3498"};
  }
  void overviewFillsTheSevenFigures() {
    QFETCH(QString, name);
    QFETCH(QString, encodedName);
    QFETCH(QString, accountId);
    QFETCH(QStringList, figures);
    // The key is in place before the window exists, so no dialog comes up.
    QVERIFY(storePubgApiKey(settingsFolder(), kKey));
    // Has to be there before the first click, as it answers the boxes. With nothing queued, a box
    // that should not appear still leaves its trace in "seen".
    ModalAnswers answers;
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, name);

    QCOMPARE(captions(windowProgram, kOverviewLabels), figures << localTime(kNow));
    QCOMPARE(answers.seen, QStringList());
    // The API has no Steam avatar: nothing was downloaded and the link stays hidden.
    QVERIFY(!window.visible(ControlId::AvatarLink));
    QCOMPARE(window.currentPage(ControlId::Pages), 3);
    // An overview look-up leaves the squad labels at their initial "0", though it has the lifetime
    // record they could be filled from.
    for (const ControlId label : kSquadLabels) QCOMPARE(utf8(window.caption(label)), QString("0"));

    // The order follows from what each request needs: the search gives the account id for the
    // lifetime record, the season list gives the season id, and the ranked path takes both.
    QCOMPARE(requestedPaths(),
             (QStringList{"/shards/steam/players?filter[playerNames]=" + encodedName,
                          "/shards/steam/players/" + accountId + "/seasons/lifetime",
                          "/shards/steam/seasons", lastSeasonPath(accountId)}));
    for (const ApiRequest& request : api_->requests()) {
      QCOMPARE(request.header("Authorization"), "Bearer " + std::string(kKey));
      QCOMPARE(request.header("Accept"), std::string("application/vnd.api+json"));
      QCOMPARE(request.method, std::string("GET"));
    }
    // The service decodes the name it was sent, so this checks the way from GBK through UTF-8 and
    // the escapes back to the typed text.
    QCOMPARE(QString::fromStdString(api_->requests()[0].playerNames), name);
  }

  void squadFillsTheFiveFigures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("figures");
    // The ratio is text with two decimals, the other four are whole numbers.
    QTest::newRow("LarkHunter") << "LarkHunter" << QStringList{"85", "31", "8", "11", "3.12"};
    QTest::newRow("quiet_fox, squad-fpp never played")
        << "quiet_fox" << QStringList{"12", "2", "0", "2", "0.58"};
    QTest::newRow("雪夜狼") << "雪夜狼" << QStringList{"500", "208", "55", "21", "6.39"};
  }
  void squadFillsTheFiveFigures() {
    QFETCH(QString, name);
    QFETCH(QStringList, figures);
    QVERIFY(storePubgApiKey(settingsFolder(), kKey));
    ModalAnswers answers;
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, name, ControlId::SquadButton);

    QCOMPARE(window.currentPage(ControlId::Pages), 4);
    QCOMPARE(captions(windowProgram, kSquadLabels), figures);
    // The overview labels keep their initial "0", the time included: the squad look-up does not
    // touch them.
    QCOMPARE(captions(windowProgram, kOverviewLabels), QStringList(7, "0"));
    QCOMPARE(answers.seen, QStringList());
    // The squad page needs the account and the lifetime record only.
    QCOMPARE(api_->requests().size(), size_t{2});
  }

  // A personal key allows 10 requests a minute: what the session holds is not asked
  // for again for two minutes, and the season only once per run.
  void repeatedLookUpsSendNothingForTwoMinutes() {
    QVERIFY(storePubgApiKey(settingsFolder(), kKey));
    ModalAnswers answers;
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, "LarkHunter");
    // Search, lifetime, seasons and ranked: the full cost of a first overview.
    QCOMPARE(api_->requests().size(), size_t{4});
    const QStringList overview = captions(windowProgram, kOverviewLabels);

    // One minute is within the two the answers are kept.
    now_ += 60;
    lookUp(windowProgram, "LarkHunter");
    // The squad page was not opened before, yet it needs no request: the lifetime record fetched
    // for the overview serves it too.
    lookUp(windowProgram, "LarkHunter", ControlId::SquadButton);
    QCOMPARE(api_->requests().size(), size_t{4});
    // The figures and their time are those of the answer kept.
    QCOMPARE(captions(windowProgram, kOverviewLabels), overview);
    QCOMPARE(captions(windowProgram, kSquadLabels), (QStringList{"85", "31", "8", "11", "3.12"}));

    // Another name costs its own requests, but not the season again.
    lookUp(windowProgram, "quiet_fox");
    // Four before, plus search, lifetime and ranked for the new name: seven.
    QCOMPARE(api_->requests().size(), size_t{7});

    now_ += 61;  // the first answers are now two minutes old
    // Counting starts afresh, so what follows belongs to the expired look-up alone.
    api_->clearRequests();
    lookUp(windowProgram, "LarkHunter");
    QCOMPARE(requestedPaths().size(), 3);
    // The season has no two-minute limit; the session still holds it after 121 seconds.
    QVERIFY(!requestedPaths().contains("/shards/steam/seasons"));
    // 60 + 61 seconds after the start: the time shown is that of the new answer.
    QCOMPARE(utf8(window.caption(ControlId::Updated)), localTime(kNow + 121));
    QCOMPARE(answers.seen, QStringList());
  }

  void failureShowsItsMessageAndKeepsTheFigures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("settingsKey");
    QTest::addColumn<int>("budget");      // requests the stand-in answers before 429; 0 none
    QTest::addColumn<qint64>("resetIn");  // X-RateLimit-Reset minus the session's now
    QTest::addColumn<bool>("stopped");    // the API host refuses connections
    QTest::addColumn<QString>("message");
    QTest::newRow("404, unknown name")
        << "nobody-by-this-name" << kKey << 0 << 0LL << false << kNotFound;
    // The API compares names exactly, which is why the message mentions upper and lower case.
    QTest::newRow("name differing in case")
        << "larkhunter" << kKey << 0 << 0LL << false << kNotFound;
    QTest::newRow("empty player list") << "empty-list" << kKey << 0 << 0LL << false << kNotFound;
    QTest::newRow("empty name box") << "" << kKey << 0 << 0LL << false << kNotFound;
    // The reset is 37 seconds after the session's clock, which stands still, so the message can
    // name the exact number.
    QTest::newRow("429 at the player search")
        << "rate-limited" << kKey << 0 << 37LL << false << "查询太频繁，请37秒后再试";
    // The budget of one covers the player search; the lifetime request after it gets the 429. The
    // seconds are told just the same.
    QTest::newRow("429 half-way through the look-up")
        << "雪夜狼" << kKey << 1 << 59LL << false << "查询太频繁，请59秒后再试";
    // A wait of -5 seconds would make no sense to the user, so the message says at least 1.
    QTest::newRow("429 with a reset already past")
        << "rate-limited" << kKey << 0 << -5LL << false << "查询太频繁，请1秒后再试";
    // Ten years of seconds are cut to 3600, so a strange header cannot put the user off for longer
    // than an hour.
    QTest::newRow("429 with a reset years away")
        << "rate-limited" << kKey << 0 << 315360000LL << false << "查询太频繁，请3600秒后再试";
    QTest::newRow("no connection") << "雪夜狼" << kKey << 0 << 0LL << true << kNoConnection;
  }
  void failureShowsItsMessageAndKeepsTheFigures() {
    QFETCH(QString, name);
    QFETCH(QString, settingsKey);
    QFETCH(int, budget);
    QFETCH(qint64, resetIn);
    QFETCH(bool, stopped);
    QFETCH(QString, message);
    QVERIFY(storePubgApiKey(settingsFolder(), gbk(settingsKey)));
    ModalAnswers answers;
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    // Both pages are filled first, so that there are figures for the failure to leave alone.
    lookUp(windowProgram, "LarkHunter");
    lookUp(windowProgram, "LarkHunter", ControlId::SquadButton);
    const QStringList overview = captions(windowProgram, kOverviewLabels);
    const QStringList squad = captions(windowProgram, kSquadLabels);
    // Makes sure these are real figures; with the initial zeros the comparison at the end would
    // prove little.
    QCOMPARE(overview.first(), QString("192"));

    // LarkHunter's requests used four of the budget's minute: a fresh minute starts.
    api_->setRequestBudget(budget);
    // The header carries an absolute time, so the offset is added to the session's clock. A zero
    // in the row means that no reset time is set.
    if (resetIn != 0) api_->setRateLimitReset(now_ + resetIn);
    ProgramConstants failing = constants();
    if (stopped) failing.pubgApiHost = stoppedApiHost_;
    // It shares the session, so LarkHunter's answers are still held; the failing names differ from
    // that one and cannot be served by them.
    app::ProgramWindow failingWindowProgram(failing, *session_);
    app::MainWindow& failingWindow = failingWindowProgram.window();
    failingWindow.show();
    // The failing look-ups run in a window of their own (it may have a stopped host),
    // showing what the first one showed.
    for (int i = 0; i < 7; ++i) failingWindow.setCaption(kOverviewLabels[i], gbk(overview[i]));
    for (int i = 0; i < 5; ++i) failingWindow.setCaption(kSquadLabels[i], gbk(squad[i]));

    lookUp(failingWindowProgram, name);
    lookUp(failingWindowProgram, name, ControlId::SquadButton);
    // One message for each look-up and no key dialog, since none of these failures is about the
    // key.
    QCOMPARE(answers.seen, (QStringList{"message: " + message, "message: " + message}));
    QCOMPARE(captions(failingWindowProgram, kOverviewLabels), overview);
    QCOMPARE(captions(failingWindowProgram, kSquadLabels), squad);
    // The page turns to the squad figures even though its look-up failed.
    QCOMPARE(failingWindow.currentPage(ControlId::Pages), 4);
  }

  // 401: the message, then the key dialog; the key entered there is stored and the
  // look-up runs again with it. 取消 leaves everything as it was.
  void refusedKeyAsksForANewOne_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("a new key entered") << true;
    QTest::newRow("dialog cancelled") << false;
  }
  void refusedKeyAsksForANewOne() {
    QFETCH(bool, answered);
    QVERIFY(storePubgApiKey(settingsFolder(), "expired-key"));
    ModalAnswers answers;
    // An empty optional stands for 取消, a value for text entered and confirmed.
    answers.enterKey(answered ? std::optional<QString>(kKey) : std::nullopt);
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, "LarkHunter");

    // The reason comes first and the question after it, one time each: the new key is accepted,
    // and a cancelled dialog is not repeated.
    QCOMPARE(answers.seen,
             (QStringList{QString("message: ") + kKeyRefused, QString("secret: ") + kPrompt}));
    QCOMPARE(api_->requests().front().header("Authorization"), std::string("Bearer expired-key"));
    if (answered) {
      QCOMPARE(captions(windowProgram, kOverviewLabels).first(), QString("192"));
      // The look-up resumed by itself with the new key; there was no second click.
      QCOMPARE(api_->requests().back().header("Authorization"), "Bearer " + std::string(kKey));
      QCOMPARE(readPubgSettings(settingsFolder()).apiKey, Text(kKey));
      // One refused search, then the four requests of a complete overview: five.
      QCOMPARE(api_->requests().size(), size_t{5});
    } else {
      QCOMPARE(captions(windowProgram, kOverviewLabels), QStringList(7, "0"));
      // The refused key stays stored after a cancel, and the single request shows that the look-up
      // was given up.
      QCOMPARE(readPubgSettings(settingsFolder()).apiKey, Text("expired-key"));
      QCOMPARE(api_->requests().size(), size_t{1});
    }
  }

  // No key and only the placeholder service: the first look-up asks for a key.
  void firstLookUpWithoutKeyAsksForOne_data() {
    QTest::addColumn<ControlId>("button");
    QTest::newRow("overview") << ControlId::Avatar;
    QTest::newRow("squad") << ControlId::SquadButton;
  }
  void firstLookUpWithoutKeyAsksForOne() {
    QFETCH(ControlId, button);
    ModalAnswers answers;
    answers.enterKey("two words");  // not a key: said so, and asked again
    // Blanks and a tab around a key, as they come along when it is pasted, are trimmed; a blank
    // inside, as in "two words", makes it no key.
    answers.enterKey(QString("  ") + kKey + "\t");
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, "LarkHunter", button);

    // The message tells the user why the dialog is back. It comes from the check of the text
    // itself, with no request spent on it.
    QCOMPARE(answers.seen,
             (QStringList{QString("secret: ") + kPrompt, QString("message: ") + kKeyRefused,
                          QString("secret: ") + kPrompt}));
    if (button == ControlId::Avatar) {
      QCOMPARE(captions(windowProgram, kOverviewLabels).first(), QString("192"));
    } else {
      QCOMPARE(window.currentPage(ControlId::Pages), 4);
      QCOMPARE(captions(windowProgram, kSquadLabels).first(), QString("85"));
    }
    // Stored trimmed, owner-only, and used.
    QCOMPARE(readPubgSettings(settingsFolder()).apiKey, Text(kKey));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(settingsFile()).constData(), &info), 0);
    // The mask leaves the permission bits and drops the file type. 0600 lets the owner alone read
    // and write the file that holds the key.
    QCOMPARE(info.st_mode & 0777, 0600u);
    // The rejected text must not have reached the API in any request.
    for (const ApiRequest& request : api_->requests()) {
      QCOMPARE(request.header("Authorization"), "Bearer " + std::string(kKey));
    }

    // The next look-up uses the stored key without asking.
    lookUp(windowProgram, "quiet_fox", button);
    // Still the three boxes of the first look-up.
    QCOMPARE(answers.seen.size(), 3);
  }

  void cancelledKeyDialogLooksNothingUp() {
    ModalAnswers answers;
    // One cancel for each of the two clicks: the first one is not remembered, so the second
    // look-up asks again.
    answers.enterKey(std::nullopt);
    answers.enterKey(std::nullopt);
    app::ProgramWindow windowProgram(constants(), *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, "LarkHunter");
    lookUp(windowProgram, "LarkHunter", ControlId::SquadButton);
    QCOMPARE(answers.seen,
             (QStringList{QString("secret: ") + kPrompt, QString("secret: ") + kPrompt}));
    QVERIFY(api_->requests().empty());
    // A cancel must not leave even an empty settings file behind.
    QVERIFY(!QFile::exists(settingsFile()));
    QCOMPARE(captions(windowProgram, kOverviewLabels), QStringList(7, "0"));
    QCOMPARE(captions(windowProgram, kSquadLabels), QStringList(5, "0"));
    // The squad page is shown all the same.
    QCOMPARE(window.currentPage(ControlId::Pages), 4);
  }

  // A build for a real statistics service keeps using it while no key is set; a key
  // set takes the look-ups to the official API.
  void realServiceIsUsedUntilAKeyIsSet() {
    tools::StatsService service(tools::StatsServiceOptions::forBuild());
    QVERIFY(service.start());
    ProgramConstants withService = constants();
    // A real address in place of the placeholder: this alone keeps the key dialog away while no
    // key is stored.
    withService.statsServiceHost = service.statsHost();
    ModalAnswers answers;
    app::ProgramWindow windowProgram(withService, *session_);
    app::MainWindow& window = windowProgram.window();
    window.show();
    lookUp(windowProgram, "LarkHunter");
    // The last two figures are the service's own: a rating with decimals, and a time that has
    // nothing to do with the session's clock.
    QCOMPARE(captions(windowProgram, kOverviewLabels),
             (QStringList{"152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"}));
    QVERIFY(api_->requests().empty());

    // Stored while the window is open, so the next look-up has to read the settings again and not
    // rely on what it found at the start.
    QVERIFY(storePubgApiKey(settingsFolder(), kKey));
    // Taken before the second look-up, so that any further request to the old service would show
    // as a difference.
    const std::size_t serviceRequests = service.requests().size();
    lookUp(windowProgram, "LarkHunter");
    QCOMPARE(captions(windowProgram, kOverviewLabels).first(), QString("192"));
    // All four requests are made: what the old service said about the same name does not count as
    // an answer of the API.
    QCOMPARE(api_->requests().size(), size_t{4});
    // The old service's requests (its avatar download included) stopped with the key.
    QCOMPARE(service.requests().size(), serviceRequests);
    QCOMPARE(answers.seen, QStringList());
  }
};

// Makes the application object the widgets need and runs the slots. As the test class is defined
// in this source and uses Q_OBJECT, its moc code has to be included after it.
QTEST_MAIN(PubgApiWindowTest)
#include "pubg_api_window_test.moc"
