// How long the recent matches take to fill in, in round trips: the API's stand-in
// (tools/pubg_api_service) waits a fixed delay before every answer, as a long link
// does, and the time from the click to a full list of eight is held against the time
// of one match exchange measured in the same run (the baseline).
//
//   list:  a look-up whose player search, figures and season the session already
//          holds (a second click within two minutes) with an empty match cache: the
//          click waits on the eight matches only, four at a time, so about two
//          exchanges; the ratio must stay at most 2.5;
//   cold:  a first look-up of a player (season list kept): the player search, then
//          lifetime and ranked side by side (the figures), then the matches, so about
//          four exchanges.
//
// Usage: recent_matches_bench [delay in ms, default 100] [runs, default 5]. Prints the
// median of each and the ratios. Run it in a Release build.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "settings/user_settings.h"
#include "stats/background_runner.h"
#include "stats/lookups.h"
#include "stats/match_list.h"
#include "stats/pubg_api.h"
#include "stats/recent_matches.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "web/tls_trust.h"

namespace {

using namespace larkbox;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program's look-ups over a real window, results applied on this thread.
struct Program {
  Program(const ProgramConstants& constants)
      : window(constants.microblogUrl),
        runner([](std::function<void()> call) {
          QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
        }),
        context{window, session, runner, constants} {}

  // Milliseconds from the click to the eighth row.
  double clickToFullList() {
    const Clock::time_point start = Clock::now();
    lookUpOverview(context);
    while (window.caption(ControlId::MatchRow8).empty() || !runner.idle())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return millisecondsSince(start);
  }

  LookUpSession session;
  app::MainWindow window;
  BackgroundRunner runner;
  LookUpContext context;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  const int delayMs = argc > 1 ? std::atoi(argv[1]) : 100;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);

  tools::PubgApiServiceOptions options = tools::PubgApiServiceOptions::forBuild();
  options.answerDelay = std::chrono::milliseconds(delayMs);
  tools::PubgApiService api(options);
  QTemporaryDir folders;
  if (!folders.isValid() || !api.start()) {
    std::fprintf(stderr, "the API's stand-in did not start\n");
    return 1;
  }
  setTrustedCaFile(options.certFile);
  ProgramConstants constants;
  constants.statsServiceHost = "stats-service.invalid";
  constants.pubgApiHost = api.host();
  constants.caFile = options.certFile;
  constants.settingsFolder = folders.filePath("settings").toStdString();
  storePubgApiKey(*constants.settingsFolder, Text(options.acceptedKey));

  // The baseline: one match exchange, as the list sends it.
  const PubgApiAccess access{Text(api.host()), Text(options.acceptedKey), Text("steam")};
  const std::string match = matchPath(access.platform, "3f9a1c52-6b7e-4d21-9a0c-8e5f4b2d7c61");
  std::vector<double> exchange;
  std::vector<double> list;
  std::vector<double> cold;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    if (askPubgApi(access, match, ApiAnswerKind::Match, nullptr).outcome != ApiOutcome::Answered) {
      std::fprintf(stderr, "the match exchange failed\n");
      return 1;
    }
    exchange.push_back(millisecondsSince(start));

    // A data folder of the run's own, its season list already kept.
    constants.dataFolder = Text(folders.filePath("data" + QString::number(run)).toStdString());
    Program program(constants);
    program.window.setContent(ControlId::NameBox, "LarkHunter");
    program.clickToFullList();  // fetches and keeps the season list
    QDir(folders.filePath("data" + QString::number(run)) + "/larkbox")
        .remove("match-summaries.txt");
    list.push_back(program.clickToFullList());

    Program fresh(constants);
    fresh.window.setContent(ControlId::NameBox, "LarkHunter");
    QDir(folders.filePath("data" + QString::number(run)) + "/larkbox")
        .remove("match-summaries.txt");
    cold.push_back(fresh.clickToFullList());
  }
  const double baseline = median(exchange);
  std::printf("answer delay %d ms, %d runs, medians:\n", delayMs, runs);
  std::printf("  baseline: one match exchange          %8.1f ms\n", baseline);
  std::printf("  click to a full list of eight (list)  %8.1f ms  ratio %.2f (at most 2.5)\n",
              median(list), median(list) / baseline);
  std::printf("  click to a full list of eight (cold)  %8.1f ms  ratio %.2f\n", median(cold),
              median(cold) / baseline);
  std::printf("  %zu matches at a time\n", kMatchRequestsAtOnce);
  api.stop();
  return 0;
}
