// One overview look-up against the local statistics service, split into its parts:
// the two HTTP exchanges (the statistics query over HTTP, the avatar over HTTPS), the
// document work (parse and the seven figure reads, and the avatar rule), the picture
// decoding in the avatar box, and the seven caption writes. The whole look-up is
// measured too, so the parts can be held against it in the same run.
//
// Run it in a Release build; it starts the service in this process, on loopback.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "stats/background_runner.h"
#include "stats/figure_rows.h"
#include "stats/lookup_session.h"
#include "stats/lookups.h"
#include "tools/stats_service/stats_service.h"
#include "web/download.h"
#include "web/tls_trust.h"
#include "web/web_request.h"

namespace {

using namespace larkbox;

struct Fixture {
  tools::StatsServiceOptions options = tools::StatsServiceOptions::forBuild();
  tools::StatsService service{options};
  ProgramConstants constants;
  LookUpSession session;
  std::unique_ptr<app::MainWindow> window;
  // The look-ups' own runner and context over the window, applying results on this
  // (the window's) thread.
  std::unique_ptr<BackgroundRunner> runner;
  std::unique_ptr<LookUpContext> lookUps;
  Text response;
  Bytes jpeg;
};
Fixture* fixture = nullptr;

constexpr char kName[] = "LarkHunter";

void BM_WholeOverviewLookUp(benchmark::State& state) {
  fixture->window->setContent(ControlId::NameBox, kName);
  for (auto _ : state) {
    lookUpOverview(*fixture->lookUps);
    // The exchanges run on a worker; the look-up ends when its result has been applied.
    while (!fixture->runner->idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

WebRequest statisticsQuery(const Text& url) {
  WebRequest request;
  request.url = url;
  return request;
}

void BM_HttpStatisticsQuery(benchmark::State& state) {
  const Text url = overviewRequestUrl(fixture->constants, kName);
  for (auto _ : state) benchmark::DoNotOptimize(webRequestText(statisticsQuery(url)));
}

void BM_HttpsAvatarDownload(benchmark::State& state) {
  const Text url = avatarRequestUrl(
      fullAvatarUrl(fixture->constants, cutAvatarHash(fixture->response, fixture->constants)));
  for (auto _ : state) benchmark::DoNotOptimize(downloadBytes(url));
}

// Both exchanges back to back, as the look-up runs them.
void BM_HttpBothExchanges(benchmark::State& state) {
  const Text query = overviewRequestUrl(fixture->constants, kName);
  const Text avatar = avatarRequestUrl(
      fullAvatarUrl(fixture->constants, cutAvatarHash(fixture->response, fixture->constants)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(webRequestText(statisticsQuery(query)));
    benchmark::DoNotOptimize(downloadBytes(avatar));
  }
}

void BM_DocumentWork(benchmark::State& state) {
  for (auto _ : state) {
    fixture->session.statsDoc.parse(fixture->response);
    benchmark::DoNotOptimize(cutAvatarHash(fixture->response, fixture->constants));
    for (const FigureRow& row : kOverviewFigures) {
      benchmark::DoNotOptimize(fixture->session.statsDoc.getText(Text(row.servicePath)));
    }
  }
}

void BM_PictureDecoding(benchmark::State& state) {
  for (auto _ : state) fixture->window->setPicture(ControlId::Avatar, fixture->jpeg);
}

void BM_CaptionWrites(benchmark::State& state) {
  const Text figures[] = {"152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"};
  for (auto _ : state) {
    for (std::size_t i = 0; i < kOverviewFigures.size(); ++i) {
      fixture->window->setCaption(kOverviewFigures[i].label, figures[i]);
    }
  }
}

BENCHMARK(BM_WholeOverviewLookUp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpStatisticsQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpsAvatarDownload)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpBothExchanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DocumentWork)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PictureDecoding)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CaptionWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The usual console table, then each part as a share of the whole look-up.
class SplitReporter final : public benchmark::ConsoleReporter {
 public:
  SplitReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        micros_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double whole = micros_["BM_WholeOverviewLookUp"];
    const std::pair<const char*, const char*> parts[] = {
        {"HTTP exchange: statistics query", "BM_HttpStatisticsQuery"},
        {"HTTP exchange: avatar over HTTPS", "BM_HttpsAvatarDownload"},
        {"document work (parse, rule, 7 reads)", "BM_DocumentWork"},
        {"picture decoding", "BM_PictureDecoding"},
        {"caption writes (7)", "BM_CaptionWrites"},
    };
    double sum = 0;
    std::printf("\nOne overview look-up, split (real time, microseconds):\n");
    for (const auto& [label, name] : parts) {
      const double micros = micros_[name];
      sum += micros;
      std::printf("  %-40s %10.1f us  %5.1f %% of the whole\n", label, micros,
                  100.0 * micros / whole);
    }
    std::printf("  %-40s %10.1f us  %5.1f %%\n", "sum of the parts", sum, 100.0 * sum / whole);
    std::printf("  %-40s %10.1f us  100.0 %%\n", "whole look-up (lookUpOverview)", whole);
  }

 private:
  std::map<std::string, double> micros_;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  Fixture local;
  if (!local.service.start()) {
    std::fprintf(stderr, "the local statistics service did not start\n");
    return 1;
  }
  local.constants.statsServiceHost = local.service.statsHost();
  local.constants.imageNetworkHost = local.service.imageHost();
  local.constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
  local.constants.caFile = local.options.certFile;
  local.constants.urlOpener = "true";
  local.constants.settingsFolder = std::string();  // no API key: the statistics service is measured
  setTrustedCaFile(local.constants.caFile);
  local.window = std::make_unique<app::MainWindow>(local.constants.microblogUrl);
  local.runner = std::make_unique<BackgroundRunner>([](std::function<void()> call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  });
  local.lookUps = std::make_unique<LookUpContext>(
      LookUpContext{*local.window, local.session, *local.runner, local.constants});
  local.response = webRequestText(statisticsQuery(overviewRequestUrl(local.constants, kName))).body;
  local.jpeg = downloadBytes(avatarRequestUrl(
      fullAvatarUrl(local.constants, cutAvatarHash(local.response, local.constants))));
  if (local.response.empty() || local.jpeg.empty()) {
    std::fprintf(stderr, "the local service gave no answer or no avatar\n");
    return 1;
  }
  fixture = &local;

  SplitReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  local.lookUps.reset();
  local.runner.reset();
  local.window.reset();
  local.service.stop();
  return 0;
}
