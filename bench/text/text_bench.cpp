// Throughput of the scanning text operations on 1 MiB and 16 MiB of mixed ASCII and
// GBK text, printed as ratios measured in one run:
//   - growth: time on 16 MiB divided by time on 1 MiB (a linear operation gives ~16);
//   - findText against glibc memmem on the same ASCII bytes with a rare needle.
// Times are the best thread CPU time of repeated runs.
// Run a Release build without sanitizers: build/<dir>/bench/text/larkbox_text_bench
#include <string.h>  // memmem
#include <time.h>    // clock_gettime
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "text/text.h"

namespace {

using namespace larkbox;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;

// Deterministic mixed text: ASCII words, GBK characters, commas, ASCII and
// ideographic spaces.
std::string mixedText(std::size_t size) {
  std::string out;
  out.reserve(size + 8);
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  while (out.size() < size) {
    const unsigned kind = next() % 10;
    if (kind < 5) {
      const unsigned len = 1 + next() % 8;
      for (unsigned i = 0; i < len; ++i) out.push_back(static_cast<char>('a' + next() % 26));
    } else if (kind < 8) {
      const unsigned len = 1 + next() % 4;
      for (unsigned i = 0; i < len; ++i) {
        out.push_back(static_cast<char>(0xB0 + next() % 0x48));
        out.push_back(static_cast<char>(0xA1 + next() % 0x5E));
      }
    } else if (kind == 8) {
      out.push_back(',');
    } else {
      if (next() % 4 == 0)
        out += "\xA1\xA1";
      else
        out.push_back(' ');
    }
  }
  // The rare needle of the find benchmark sits at the very end, so the whole text is
  // searched and the character-boundary walk covers all of it.
  const std::string needle = "zq#needle#qz";
  out.resize(size - needle.size());
  if (static_cast<unsigned char>(out.back()) >= 0x80) out.back() = 'x';
  out += needle;
  return out;
}

// ASCII text (letters and spaces) with a rare needle only at the very end.
std::string asciiText(std::size_t size, const std::string& needle) {
  std::string out;
  out.reserve(size);
  std::uint32_t state = 777;
  while (out.size() + needle.size() < size) {
    state = state * 1664525u + 1013904223u;
    const unsigned r = (state >> 8) % 27;
    out.push_back(r == 26 ? ' ' : static_cast<char>('a' + r));
  }
  out += needle;
  return out;
}

// CPU time of this thread, so that time the scheduler gives to other processes on a
// busy machine does not count against the larger inputs, which run longer.
double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Results of the timed calls are kept here and released before the next call starts,
// outside the timing: freeing a result is the caller's cost, not the operation's.
TextArray heldArray;
Text heldText;

void releaseResults() {
  heldArray = TextArray();
  heldText = Text();
}

// Best CPU time per call in seconds over repeated runs: at least 10 runs and 0.5 s.
double bestSeconds(const std::function<void()>& fn) {
  double best = 1e30;
  const auto begin = Clock::now();
  int runs = 0;
  while (runs < 10 || (Clock::now() - begin < std::chrono::milliseconds(500) && runs < 2000)) {
    releaseResults();
    const double t0 = threadSeconds();
    fn();
    const double t1 = threadSeconds();
    best = std::min(best, t1 - t0);
    ++runs;
  }
  releaseResults();
  return best;
}

volatile long long sinkValue = 0;
// Keeps results alive so the compiler cannot drop the work.
void sink(long long value) { sinkValue = sinkValue + value; }

struct Op {
  const char* name;
  std::function<void(const Text&)> run;
};

}  // namespace

int main() {
  const Text small(mixedText(kMiB));
  const Text large(mixedText(16 * kMiB));
  // The needle at the end of the mixed text must be found, or the find row measures
  // nothing worth having.
  std::printf("needle found at %d of %d (1 MiB), %d of %d (16 MiB)\n",
              findText(small, "zq#needle#qz"), small.length(), findText(large, "zq#needle#qz"),
              large.length());
  const Op ops[] = {
      {"memmem (baseline, same needle)",
       [](const Text& t) {
         const char* hit =
             static_cast<const char*>(memmem(t.c_str(), t.str().size(), "zq#needle#qz", 12));
         sink(hit == nullptr ? -1 : hit - t.c_str());
       }},
      {"findText (rare needle, mixed)", [](const Text& t) { sink(findText(t, "zq#needle#qz")); }},
      {"replaceText (\",\" -> \";;\")",
       [](const Text& t) { heldText = replaceText(t, ",", ";;"); }},
      {"splitText (\",\")", [](const Text& t) { heldArray = splitText(t); }},
      {"removeSpaces", [](const Text& t) { heldText = removeSpaces(t); }},
  };

  std::printf("%-34s %12s %12s %10s %9s\n", "operation", "1 MiB (ms)", "16 MiB (ms)", "16M/1M",
              "MiB/s");
  for (const Op& op : ops) {
    const double t1 = bestSeconds([&] { op.run(small); });
    const double t16 = bestSeconds([&] { op.run(large); });
    std::printf("%-34s %12.3f %12.3f %10.2f %9.0f\n", op.name, t1 * 1e3, t16 * 1e3, t16 / t1,
                16.0 / t16);
  }

  // Inputs made to defeat the fast path: every candidate memmem offers starts on the
  // second byte of a character, and a long self-overlapping needle for the reverse
  // search. The growth must stay near 16 here too.
  std::printf("\nadversarial inputs\n");
  std::string trailNeedle;
  for (int i = 0; i < 50; ++i) trailNeedle += "a\xB0";
  trailNeedle += "a";
  const std::string longRun(1000, 'a');
  const Op adversarial[] = {
      {"findText (candidates on 2nd bytes)",
       [&](const Text& t) { sink(findText(t, Text(trailNeedle))); }},
      {"findTextReverse (overlapping)",
       [&](const Text& t) { sink(findTextReverse(t, Text(longRun))); }},
  };
  std::string pairs;
  for (std::size_t i = 0; i < 8 * kMiB; ++i)
    pairs +=
        "\xB0"
        "a";
  const Text pairsLarge(pairs);
  const Text pairsSmall(pairs.substr(0, kMiB));
  const Text runLarge(std::string(16 * kMiB, 'a'));
  const Text runSmall(std::string(kMiB, 'a'));
  const Text* inputs[][2] = {{&pairsSmall, &pairsLarge}, {&runSmall, &runLarge}};
  for (int i = 0; i < 2; ++i) {
    const double t1 = bestSeconds([&] { adversarial[i].run(*inputs[i][0]); });
    const double t16 = bestSeconds([&] { adversarial[i].run(*inputs[i][1]); });
    std::printf("%-34s %12.3f %12.3f %10.2f %9.0f\n", adversarial[i].name, t1 * 1e3, t16 * 1e3,
                t16 / t1, 16.0 / t16);
  }
  std::printf("\n");

  // findText against memmem on the same ASCII bytes, needle only at the end.
  const std::string needle = "zq#needle#qz";
  for (std::size_t size : {kMiB, 16 * kMiB}) {
    const Text hay(asciiText(size, needle));
    const double tFind = bestSeconds([&] { sink(findText(hay, Text(needle))); });
    const double tMemmem = bestSeconds([&] {
      sink(static_cast<const char*>(
               memmem(hay.c_str(), hay.str().size(), needle.data(), needle.size())) -
           hay.c_str());
    });
    const double mib = static_cast<double>(size) / kMiB;
    std::printf(
        "findText vs memmem, ASCII %2.0f MiB: findText %.0f MiB/s, memmem %.0f MiB/s, ratio %.2f\n",
        mib, mib / tFind, mib / tMemmem, tMemmem / tFind);
  }
  return 0;
}
