// Growth of the cookie merge from 1000 to 10000 cookies, printed as ratios measured in
// one run:
//   - mergeCookies: time on 10000 cookies divided by time on 1000 (linear gives ~10);
//   - the step-by-step reference that rescans its list for every old entry (the
//     baseline: quadratic, ~100);
//   - splitText of the same lists alone, a linear pass the merge cannot beat.
// Half of the old names come back in the new list, one new cookie in ten is "deleted".
// Times are the best thread CPU time of repeated runs.
// Run a Release build without sanitizers: build/<dir>/bench/web/cookie_merge_bench
#include <time.h>  // clock_gettime
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/web/cookie_merge_reference.h"
#include "text/text.h"
#include "web/cookies.h"

namespace {

using namespace larkbox;
using Clock = std::chrono::steady_clock;

struct Lists {
  Text oldCookies;
  Text newCookies;
};

// count cookies in all: old ones named c0, c1, ... and new ones that repeat every
// second old name and add as many names of their own.
Lists cookieLists(int count) {
  std::string oldText;
  std::string newText;
  const int oldCount = count / 2;
  for (int i = 0; i < oldCount; ++i) {
    oldText += "c" + std::to_string(i) + "=old" + std::to_string(i) + "; ";
  }
  for (int i = 0; i < count - oldCount; ++i) {
    const int name = i % 2 == 0 ? i : oldCount + i;
    const std::string value = i % 10 == 9 ? "deleted" : "new" + std::to_string(i);
    newText += "c" + std::to_string(name) + "=" + value + "; ";
  }
  return {Text(oldText), Text(newText)};
}

double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Best CPU time per call in seconds: at least 3 runs, then more within 0.5 s.
double bestSeconds(const std::function<void()>& fn) {
  double best = 1e30;
  const auto begin = Clock::now();
  int runs = 0;
  while (runs < 3 || (Clock::now() - begin < std::chrono::milliseconds(500) && runs < 1000)) {
    const double t0 = threadSeconds();
    fn();
    const double t1 = threadSeconds();
    best = std::min(best, t1 - t0);
    ++runs;
  }
  return best;
}

volatile int sinkValue = 0;

using Merge = Text (*)(Text&, Text&);

double timeMerge(Merge merge, const Lists& lists) {
  return bestSeconds([&] {
    Text cookies = lists.oldCookies;
    Text newCookies = lists.newCookies;
    sinkValue = sinkValue + merge(cookies, newCookies).length();
  });
}

double timeSplit(const Lists& lists) {
  return bestSeconds([&] {
    sinkValue = sinkValue + arraySize(splitText(lists.oldCookies, Text(";"))) +
                arraySize(splitText(lists.newCookies, Text(";")));
  });
}

void printRow(const char* name, double small, double large) {
  std::printf("%-44s %10.3f ms %10.3f ms %8.1f\n", name, small * 1e3, large * 1e3, large / small);
}

}  // namespace

int main() {
  const Lists small = cookieLists(1000);
  const Lists large = cookieLists(10000);

  // Both versions must agree before their times mean anything.
  for (const Lists* lists : {&small, &large}) {
    Text a = lists->oldCookies, an = lists->newCookies;
    Text b = lists->oldCookies, bn = lists->newCookies;
    if (!(mergeCookies(a, an) == reference::mergeCookiesByRescan(b, bn)) || !(an == bn)) {
      std::printf("mergeCookies and the reference disagree\n");
      return 1;
    }
  }

  std::printf("%-44s %13s %13s %8s\n", "", "1000 cookies", "10000 cookies", "ratio");
  printRow("splitText of both lists (linear floor)", timeSplit(small), timeSplit(large));
  printRow("mergeCookies", timeMerge(&mergeCookies, small), timeMerge(&mergeCookies, large));
  printRow("reference rescan (baseline)", timeMerge(&reference::mergeCookiesByRescan, small),
           timeMerge(&reference::mergeCookiesByRescan, large));
  return 0;
}
