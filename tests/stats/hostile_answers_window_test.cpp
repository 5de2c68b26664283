// Hostile answers in the real window (Qt, offscreen): the official API's answers of
// tests/stats/hostile_api_answers.h over HTTPS through the tests' TLS front, and a
// statistics answer of the old kind far larger than any real one. Each look-up ends in
// its message or its figures, and no request follows a redirect.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/program_window.h"
#include "stats/lookup_session.h"
#include "settings/user_settings.h"
#include "tests/stats/hostile_api_answers.h"
#include "tests/stats/modal_answers.h"
#include "text/gbk.h"
#include "web/tls_trust.h"

using namespace larkbox;
using larkbox::testing::ModalAnswers;

namespace {

constexpr char kKey[] = "larkbox-test-key-7f3a";

const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins,   ControlId::Top10s,
                                     ControlId::Kills,  ControlId::BestRank, ControlId::BestRating};

QString utf8(const Text& gbk) { return QString::fromStdString(gbkToUtf8(gbk)); }

ProgramConstants constantsFor(const std::string& statsHost, const std::string& apiHost,
                              const std::string& settingsFolder) {
  ProgramConstants constants;
  constants.statsServiceHost = statsHost;
  constants.pubgApiHost = apiHost;
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
  constants.caFile = LARKBOX_WEB_TEST_CERT;
  constants.urlOpener = "true";
  constants.settingsFolder = settingsFolder;
  return constants;
}

void lookUp(app::ProgramWindow& program, ControlId button) {
  app::MainWindow& window = program.window();
  window.setContent(ControlId::NameBox, testing::kHostileName);
  QWidget* widget = window.controlWidget(button);
  QVERIFY(widget != nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  QVERIFY(QTest::qWaitFor([&] { return program.backgroundIdle(); }, 60000));
}

}  // namespace

class HostileAnswersWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setTrustedCaFile(LARKBOX_WEB_TEST_CERT); }
  void cleanupTestCase() { setTrustedCaFile(""); }

  void apiAnswersEndInTheirMessageOrFigures() {
    for (const testing::HostileApiCase& hostile : testing::hostileApiCases()) {
      qInfo() << hostile.name;
      testing::RawTestServer server(testing::byPath(hostile.routes));
      const testing::TlsFront tls(server.port());
      QVERIFY2(tls.ready(), testing::kNoTlsFront);
      QTemporaryDir settings;
      QVERIFY(storePubgApiKey(settings.path().toStdString(), kKey));
      LookUpSession session;
      ModalAnswers answers;
      app::ProgramWindow program(constantsFor("stats-service.invalid", "127.0.0.1:" + std::to_string(tls.port()),
                                     settings.path().toStdString()),
                        session);
      app::MainWindow& window = program.window();
      window.show();
      lookUp(program, ControlId::Avatar);

      if (hostile.message.empty()) {
        QCOMPARE(answers.seen, QStringList());
        QStringList figures;
        for (const ControlId label : kOverviewLabels) figures << utf8(window.caption(label));
        QStringList expected;
        for (const std::string& figure : hostile.overview) expected << QString::fromStdString(figure);
        QCOMPARE(figures, expected);
      } else {
        QCOMPARE(answers.seen, QStringList{"message: " + QString::fromStdString(hostile.message)});
      }
      for (const std::string& request : server.requests()) {
        QVERIFY2(testing::requestTarget(request).rfind("/internal", 0) != 0, "a redirect was followed");
      }
    }
  }

  // The answer is cut at the service's cap, so its figures at the end are never read
  // (the whole of it parsed on the window's thread held the window for seconds).
  void aHugeServiceAnswerShowsNoFigures() {
    testing::RawTestServer server(testing::byPath(
        {{"/pubgx/ajax2", testing::respond(testing::httpResponse(200, "OK", {}, testing::hugeServiceAnswer()))}}));
    LookUpSession session;
    ModalAnswers answers;
    app::ProgramWindow program(
        constantsFor("127.0.0.1:" + std::to_string(server.port()), "127.0.0.1:1", ""), session);
    app::MainWindow& window = program.window();
    window.show();
    lookUp(program, ControlId::Avatar);
    QCOMPARE(utf8(window.caption(ControlId::Rounds)), QString());
    QCOMPARE(utf8(window.caption(ControlId::Wins)), QString());
    QCOMPARE(answers.seen, QStringList());
    QCOMPARE(server.requests().size(), size_t{1});
  }
};

QTEST_MAIN(HostileAnswersWindowTest)
#include "hostile_answers_window_test.moc"
