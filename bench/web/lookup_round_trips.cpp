// How long the program's look-up waits for its figures over a long link, in round
// trips (from the click until the overview's figures are written), and how many
// connections it opens: the look-up as every front end runs it (the
// handlers over the stand-in window), against the official API's stand-in behind the
// latency proxy (tools/latency_proxy). A cold first look-up, then a second player's in
// the same run (the season list is known by then, and the connections are kept).
//
//   lookup_round_trips [rtt-ms]
//       Linux: starts the stand-in and the proxy in this process (100 ms by default),
//       and measures the same look-ups straight to the stand-in too (the baseline:
//       the same work with no added delay).
//   lookup_round_trips --api HOST:PORT --rtt-ms N --count-file FILE --ca PEM [--key KEY]
//       Against a stand-in behind a proxy already running (the Windows build under
//       Wine): HOST:PORT is the proxy, FILE its count of accepted connections.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "settings/user_settings.h"
#include "stats/figure_rows.h"
#include "tests/stand_in_program.h"
#include "text/gbk.h"
#include "web/tls_trust.h"
#include "web/transfer.h"

#if !defined(_WIN32)
#include "tools/latency_proxy/latency_proxy.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#endif

namespace {

using namespace larkbox;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string api;  // the proxy's "host:port"
  int roundTripMs = 100;
  std::string countFile;
  std::string caFile;
  std::string key = "larkbox-demo-key";
};

// A settings folder of the run's own, holding the key, removed at the end.
class SettingsFolder final {
 public:
  explicit SettingsFolder(const std::string& key)
      : path_(std::filesystem::temp_directory_path() /
              ("larkbox-round-trips-" + std::to_string(Clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(path_);
    storePubgApiKey(path_.string(), Text(key));
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

struct LookUp {
  double milliseconds = 0;
  bool figures = false;  // the overview's figures arrived, no message instead
};

// From the click until the overview's figures are written (the recent matches that
// follow them are not waited for), then the rest of the look-up run to its end.
LookUp lookUp(testing::StandInProgram& program, const std::string& name) {
  const ControlId figure = kOverviewFigures.front().label;
  const int writes = program.window.captionWrites(figure);
  program.window.setContent(ControlId::NameBox, utf8ToGbk(name));
  const Clock::time_point start = Clock::now();
  program.window.click(ControlId::Avatar);
  const bool shown =
      program.window.runUntil([&] { return program.window.captionWrites(figure) > writes; });
  LookUp result;
  result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const bool settled = program.settle();
  result.figures =
      shown && settled && program.window.seen.empty() && !program.window.caption(figure).empty();
  program.window.seen.clear();
  return result;
}

// The run's folder holds the settings and the look-ups' caches (the season list among
// them), so that what the machine's own program has cached plays no part.
ProgramConstants constantsFor(const std::string& apiHost, const std::string& folder) {
  ProgramConstants constants;
  constants.statsServiceHost = Text("stats-service.invalid");
  constants.pubgApiHost = Text(apiHost);
  constants.imageNetworkHost = Text("127.0.0.1:1");  // never asked
  constants.urlOpener = "true";
  constants.settingsFolder = folder;
  constants.dataFolder = Text(folder);
  return constants;
}

struct Run {
  LookUp cold;           // the first look-up ever: the season list is asked too
  LookUp warm;           // a second player's, in the same program
  LookUp coldReturning;  // the first look-up of a later start: the season list is known
  bool figures() const { return cold.figures && warm.figures && coldReturning.figures; }
};

void printLine(const char* what, const LookUp& lookUp, int connections, double rtt) {
  std::printf("%-40s %7.0f ms = %4.1f round trips, %d new connections%s\n", what,
              lookUp.milliseconds, lookUp.milliseconds / rtt, connections,
              lookUp.figures ? "" : "  (NO FIGURES)");
}

// A cold look-up and a second player's, each with the connections it opened; then, as
// after the program's next start, a cold look-up with the season list cached.
template <typename Connections>
Run measure(const std::string& apiHost, const Options& options, Connections connections,
            bool print) {
  const SettingsFolder folder(options.key);
  Run run;
  const int before = connections();
  int afterCold = 0;
  int afterWarm = 0;
  {
    testing::StandInProgram program(constantsFor(apiHost, folder.path()));
    run.cold = lookUp(program, "LarkHunter");
    afterCold = connections();
    run.warm = lookUp(program, "quiet_fox");
    afterWarm = connections();
  }
  closeKeptConnections();  // as at the program's exit
  {
    testing::StandInProgram program(constantsFor(apiHost, folder.path()));
    run.coldReturning = lookUp(program, "LarkHunter");
  }
  const int afterReturning = connections();
  closeKeptConnections();
  if (print) {
    const double rtt = options.roundTripMs;
    printLine("cold look-up (LarkHunter):", run.cold, afterCold - before, rtt);
    printLine("second player's (quiet_fox):", run.warm, afterWarm - afterCold, rtt);
    printLine("cold, season list cached (LarkHunter):", run.coldReturning,
              afterReturning - afterWarm, rtt);
    std::printf("targets: cold <= 5 round trips, second <= 3 with at most 1 new connection\n");
  }
  return run;
}

int readCount(const std::string& file) {
  int count = 0;
  std::ifstream(file) >> count;
  return count;
}

std::optional<Options> readOptions(int argc, char** argv) {
  Options options;
  if (argc == 2) options.roundTripMs = std::atoi(argv[1]);
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--api") {
      options.api = argv[i + 1];
    } else if (flag == "--rtt-ms") {
      options.roundTripMs = std::atoi(argv[i + 1]);
    } else if (flag == "--count-file") {
      options.countFile = argv[i + 1];
    } else if (flag == "--ca") {
      options.caFile = argv[i + 1];
    } else if (flag == "--key") {
      options.key = argv[i + 1];
    } else {
      return std::nullopt;
    }
  }
  if (options.roundTripMs <= 0) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = readOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s [rtt-ms] | --api HOST:PORT --rtt-ms N --count-file FILE --ca PEM "
                 "[--key KEY]\n",
                 argv[0]);
    return 2;
  }
  std::printf("round trip (the proxy's set time): %d ms\n", options->roundTripMs);
  if (!options->api.empty()) {
    setTrustedCaFile(options->caFile);
    const Run run = measure(
        options->api, *options, [&] { return readCount(options->countFile); }, true);
    return run.figures() ? 0 : 1;
  }
#if defined(_WIN32)
  std::fprintf(stderr, "give --api: the stand-in and the proxy run outside Wine\n");
  return 2;
#else
  using namespace larkbox::tools;
  PubgApiService api(PubgApiServiceOptions::forBuild());
  if (!api.start()) return 1;
  setTrustedCaFile(PubgApiServiceOptions::forBuild().certFile);
  LatencyProxyOptions proxyOptions;
  proxyOptions.targetPort = api.port();
  proxyOptions.roundTrip = std::chrono::milliseconds(options->roundTripMs);
  LatencyProxy proxy(proxyOptions);
  if (!proxy.start()) return 1;

  // The baseline first: straight to the stand-in, no added delay.
  const Run direct = measure(
      api.host(), *options, [] { return 0; }, false);
  std::printf(
      "baseline, straight to the stand-in: cold %.0f ms, second %.0f ms, cold with the list %.0f "
      "ms\n",
      direct.cold.milliseconds, direct.warm.milliseconds, direct.coldReturning.milliseconds);
  api.clearRequests();
  const Run run = measure(
      "127.0.0.1:" + std::to_string(proxy.port()), *options,
      [&] { return proxy.connectionsAccepted(); }, true);
  // What the link alone adds: the time over the baseline's, in round trips.
  const double rtt = options->roundTripMs;
  std::printf("over the baseline: cold %.1f round trips, second %.1f, cold with the list %.1f\n",
              (run.cold.milliseconds - direct.cold.milliseconds) / rtt,
              (run.warm.milliseconds - direct.warm.milliseconds) / rtt,
              (run.coldReturning.milliseconds - direct.coldReturning.milliseconds) / rtt);
  std::printf("requests the stand-in answered through the proxy: %zu\n", api.requests().size());
  return run.figures() ? 0 : 1;
#endif
}
