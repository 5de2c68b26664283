// Peak memory of an exchange with a server that never stops sending (the endless
// answers of tests/web/hostile_servers.h: a body without a length, 100 GB announced,
// endless trailers, header lines, a status line, a chunk extension), with the program's
// own limits, and what the server could still write once the call had returned. Run it
// under /usr/bin/time -v and read "Maximum resident set size"; the Windows build has it
// too (tests/web), to run under Wine the same way:
//
//   /usr/bin/time -v build/bench/bench/web/endless_body_memory
//   [webRequest|webRequestText|downloadBytes] [announced|<answer number>] WINEPREFIX=...
//   /usr/bin/time -v wine build/test-windows/tests/web/endless_body_memory.exe webRequest <answer
//   number>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/web/hostile_servers.h"
#include "web/download.h"
#include "web/web_request.h"

int main(int argc, char* argv[]) {
  using Clock = std::chrono::steady_clock;
  const std::string routine = argc > 1 ? argv[1] : "webRequest";
  const auto answers = larkbox::testing::endlessAnswers();
  std::size_t which = 0;
  if (argc > 2)
    which = std::strcmp(argv[2], "announced") == 0 ? 1 : std::strtoul(argv[2], nullptr, 10);
  if (which >= answers.size()) which = 0;
  larkbox::testing::EndlessServer server(answers[which]);
  const larkbox::Text url(server.url("/endless"));
  std::size_t received = 0;
  const Clock::time_point start = Clock::now();
  if (routine == "downloadBytes") {
    received = static_cast<std::size_t>(larkbox::downloadBytes(url).size());
  } else {
    larkbox::WebRequest request;
    request.url = url;
    received = routine == "webRequestText"
                   ? static_cast<std::size_t>(larkbox::webRequestText(request).body.length())
                   : static_cast<std::size_t>(larkbox::webRequest(request).body.size());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const unsigned long long atReturn = server.written();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf(
      "%s, %s: %zu bytes kept in %.2f s; the server wrote %llu bytes by the return, "
      "%llu more in the second after it (its answer %s)\n",
      routine.c_str(), answers[which].name, received, seconds, atReturn,
      static_cast<unsigned long long>(server.written() - atReturn),
      server.answersEnded() > 0 ? "ended" : "still writing");
  return 0;
}
