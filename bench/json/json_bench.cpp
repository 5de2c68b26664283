// One overview look-up's document work against the cheapest way to get the same JSON into
// Duktape, measured in one run:
//   lookup: JsonDocument::parse of a ~3 KB overview response (a fresh engine with the
//           helper script, as every parse makes), then the seven getText reads;
//   bare:   duk_create_heap_default, native JSON.parse of the same text, duk_destroy_heap.
// After the benchmarks it prints both times in microseconds and their ratio.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "json/json_document.h"

namespace {

// The shape of the statistics service's overview answer, wrapped in parentheses as a
// JSONP reply with an empty callback comes back.
const std::string kResponse =
    std::string("(") +
    R"js({"code":0,"msg":"ok","data":{"detail":{"nickname":"Player_One","accountId":"account.4f0c9b2e8d1a)js"
    R"js(4c7fb3e25a9d6c0b18e7","avatar":"https://avatars.example.invalid/steamcommunity/public/images/ava)js"
    R"js(tars/4f/4f0c9b2e8d1a4c7fb3e25a9d6c0b18e7a1b2c3d4.jpg","region":"as","platform":"steam","LastUpda)js"
    R"js(ted":"2026-12-14 21:37:05","baseInfo":{"RoundsPlayed":152,"Wins":11,"Top10s":47,"Kills":389,"Kil)js"
    R"js(lDeathRatio":2.7202797202797204,"Assists":120,"HeadshotKills":96,"LongestKill":412.53,"DamageDea)js"
    R"js(lt":48213.7,"WalkDistance":310244.9,"RideDistance":921003.1,"Heals":410,"Boosts":390,"Revives":4)js"
    R"js(4,"TeamKills":1,"RoadKills":2},"baseData":{"best":{"rank":{"value":3,"season":"2026-02"},"rating)js"
    R"js(":{"value":2431.5,"season":"2026-03"},"wins":{"value":5,"season":"2026-03"},"maxKills":{"value":)js"
    R"js(14,"season":"2026-01"}},"avg":{"damage":317.19,"survival":1032.6,"kills":2.56,"rank":21.4}},"sea)js"
    R"js(sons":[{"season":"2026-01","mode":"squad-fpp","rounds":175,"wins":30,"top10s":19,"kills":404,"da)js"
    R"js(mage":58933.17,"kd":0.62},{"season":"2026-02","mode":"squad-fpp","rounds":284,"wins":3,"top10s":)js"
    R"js(46,"kills":596,"damage":6161.9,"kd":3.14},{"season":"2026-03","mode":"squad-fpp","rounds":29,"wi)js"
    R"js(ns":2,"top10s":55,"kills":428,"damage":7217.13,"kd":0.73},{"season":"2026-04","mode":"squad-fpp")js"
    R"js(,"rounds":227,"wins":1,"top10s":72,"kills":126,"damage":85323.02,"kd":3.86},{"season":"2026-05",)js"
    R"js("mode":"squad-fpp","rounds":308,"wins":30,"top10s":7,"kills":590,"damage":53113.19,"kd":0.49},{")js"
    R"js(season":"2026-06","mode":"squad-fpp","rounds":123,"wins":1,"top10s":71,"kills":879,"damage":1285)js"
    R"js(2.56,"kd":2.63}],"recent":[{"matchId":"m-566950","rank":16,"kills":9,"damage":277.6,"map":"Miram)js"
    R"js(ar"},{"matchId":"m-108061","rank":75,"kills":9,"damage":575.0,"map":"Sanhok"},{"matchId":"m-1021)js"
    R"js(63","rank":71,"kills":11,"damage":56.5,"map":"Erangel"},{"matchId":"m-649078","rank":27,"kills":)js"
    R"js(7,"damage":612.4,"map":"Vikendi"},{"matchId":"m-814983","rank":41,"kills":7,"damage":527.0,"map")js"
    R"js(:"Vikendi"},{"matchId":"m-379146","rank":39,"kills":3,"damage":714.9,"map":"Miramar"},{"matchId")js"
    R"js(:"m-085831","rank":74,"kills":4,"damage":472.7,"map":"Sanhok"},{"matchId":"m-764878","rank":58,")js"
    R"js(kills":4,"damage":548.1,"map":"Erangel"},{"matchId":"m-485498","rank":79,"kills":5,"damage":240.)js"
    R"js(4,"map":"Miramar"},{"matchId":"m-908655","rank":87,"kills":0,"damage":304.5,"map":"Vikendi"},{"m)js"
    R"js(atchId":"m-941933","rank":78,"kills":1,"damage":300.6,"map":"Erangel"},{"matchId":"m-763564","ra)js"
    R"js(nk":49,"kills":2,"damage":633.1,"map":"Vikendi"},{"matchId":"m-997480","rank":93,"kills":6,"dama)js"
    R"js(ge":141.4,"map":"Miramar"},{"matchId":"m-053827","rank":15,"kills":2,"damage":455.6,"map":"Erang)js"
    R"js(el"},{"matchId":"m-811817","rank":89,"kills":6,"damage":710.6,"map":"Erangel"},{"matchId":"m-963)js"
    R"js(594","rank":38,"kills":3,"damage":606.8,"map":"Vikendi"},{"matchId":"m-932788","rank":12,"kills")js"
    R"js(:12,"damage":240.1,"map":"Miramar"},{"matchId":"m-415805","rank":36,"kills":5,"damage":728.6,"ma)js"
    R"js(p":"Miramar"}]}}})js" +
    ")";

// Dotted paths from the root of the answer. The first entry also serves the check after the timed
// loop, which expects the 152 that kResponse holds there, so it has to stay first or the check
// must change with it.
const char* const kFigurePaths[] = {
    "data.detail.baseInfo.RoundsPlayed",
    "data.detail.baseInfo.Wins",
    "data.detail.baseInfo.Top10s",
    "data.detail.baseInfo.Kills",
    "data.detail.baseData.best.rank.value",
    "data.detail.baseData.best.rating.value",
    "data.detail.LastUpdated",
};

// Times one parse and the reads that follow it as a single iteration. The response is converted to
// Text before the loop, so that conversion is not part of the figure.
void lookupDocumentWork(benchmark::State& state) {
  larkbox::JsonDocument doc;  // lives across look-ups, as the program's document does
  const larkbox::Text response(kResponse);
  for (auto _ : state) {
    bool parsed = doc.parse(response);
    benchmark::DoNotOptimize(parsed);
    for (const char* path : kFigurePaths) {
      // Each Text is built and destroyed within the iteration, so the cost of handing out the
      // result counts too. DoNotOptimize keeps the compiler from dropping a value that nothing
      // else uses.
      larkbox::Text figure = doc.getText(path);
      benchmark::DoNotOptimize(figure);
    }
  }
  // Runs after the timing has stopped, on the document the last iteration left behind. The number
  // 152 is compared as text, and a mismatch marks the benchmark as failed, since the time of a
  // parse that read nothing would mean little.
  if (doc.getText(kFigurePaths[0]).str() != "152") {
    state.SkipWithError("the document did not read the response");
  }
}

// Runs under duk_safe_call with the JSON text on top of the stack. The decode replaces that string
// in place with the parsed value, and returning 1 names this top entry as the result.
duk_ret_t nativeParse(duk_context* ctx, void*) {
  duk_json_decode(ctx, -1);
  return 1;
}

// Creating and destroying the heap belongs inside the loop: moved out of it, the baseline would
// shrink and the printed ratio would rise.
void bareDuktapeParse(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = duk_create_heap_default();
    // JSON.parse does not accept the surrounding parentheses. For the four bytes "({})" the start
    // moves on by 1 and the length falls to 2, which leaves "{}".
    duk_push_lstring(ctx, kResponse.data() + 1, kResponse.size() - 2);  // without "(" ")"
    // The two ones say that the call consumes one stack entry and leaves one. A parse error comes
    // back in rc instead of reaching the heap's fatal error handler.
    const duk_int_t rc = duk_safe_call(ctx, nativeParse, nullptr, 1, 1);
    benchmark::DoNotOptimize(rc);
    duk_destroy_heap(ctx);
  }
}

// The function names become the benchmark names, and main looks them up by the same strings:
// rename one without the other and the ratio is no longer printed. The unit affects the printed
// table, not the accumulated seconds that RatioReporter reads.
BENCHMARK(lookupDocumentWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDuktapeParse)->Unit(benchmark::kMicrosecond);

// Collects each benchmark's time per iteration while printing the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Passes over aggregate rows such as a mean or median, and keeps the division below from
      // meeting a zero count.
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double n = static_cast<double>(run.iterations);
        // The accumulated times are seconds over all iterations: 0.5 s over 1000 iterations gives
        // 0.5 / 1000 * 1e6 = 500 us. A later run of the same name overwrites the earlier one.
        micros_[run.benchmark_name()] = {run.real_accumulated_time / n * 1e6,
                                         run.cpu_accumulated_time / n * 1e6};
      }
    }
    // The override replaces the base method, so without this call the table would lose its rows.
    ConsoleReporter::ReportRuns(runs);
  }
  // Microseconds per iteration: wall-clock time and processor time.
  struct Micros {
    double real;
    double cpu;
  };
  const std::map<std::string, Micros>& micros() const { return micros_; }

 private:
  std::map<std::string, Micros> micros_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own options, such as a filter, out of argv before anything runs.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Returns when the selected benchmarks are done, so the map is complete when it is read below.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& micros = reporter.micros();
  const auto lookup = micros.find("lookupDocumentWork");
  const auto bare = micros.find("bareDuktapeParse");
  // A filter can leave either benchmark out, and then no summary is printed. The tests for zero
  // protect the two divisions by the baseline.
  if (lookup != micros.end() && bare != micros.end() && bare->second.real > 0 &&
      bare->second.cpu > 0) {
    const auto& l = lookup->second;
    const auto& b = bare->second;
    // This size includes the two parentheses, which the bare parse does not see.
    std::printf("response: %zu bytes\n", kResponse.size());
    std::printf("lookup (parse + 7 getText): %8.1f us real, %8.1f us cpu\n", l.real, l.cpu);
    std::printf("bare (heap + JSON.parse):   %8.1f us real, %8.1f us cpu\n", b.real, b.cpu);
    // With 450 us against 180 us this prints 2.50. The target is only shown for the reader: the
    // exit code is 0 whether or not it is met.
    std::printf("ratio lookup/bare: %.2f real, %.2f cpu (target: at most 3)\n", l.real / b.real,
                l.cpu / b.cpu);
  }
  return 0;
}
