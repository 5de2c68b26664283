// Peak memory of an exchange with a server that never stops sending: a loopback server
// in this process streams an endless body (with no length, or announcing 100 GB) to
// webRequest, webRequestText or downloadBytes with the program's own limits. Run it
// under /usr/bin/time -v and read "Maximum resident set size":
//
//   /usr/bin/time -v build/bench/bench/web/endless_body_memory [webRequest|webRequestText|downloadBytes] [announced]
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/web/test_servers.h"
#include "web/download.h"
#include "web/web_request.h"

int main(int argc, char* argv[]) {
  const std::string routine = argc > 1 ? argv[1] : "webRequest";
  const bool announced = argc > 2 && std::strcmp(argv[2], "announced") == 0;
  const std::string block(64 * 1024, 'e');
  larkbox::testing::RawTestServer server([&](int fd, const std::string&) {
    const std::string head = announced ? "HTTP/1.1 200 OK\r\nContent-Length: 107374182400\r\n\r\n"
                                       : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0) {
      while (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
      }
    }
    return larkbox::testing::RawTestServer::After::Close;
  });
  const larkbox::Text url(server.url("/endless"));
  std::size_t received = 0;
  if (routine == "downloadBytes") {
    received = static_cast<std::size_t>(larkbox::downloadBytes(url).size());
  } else {
    larkbox::WebRequest request;
    request.url = url;
    received = routine == "webRequestText"
                   ? static_cast<std::size_t>(larkbox::webRequestText(request).body.length())
                   : static_cast<std::size_t>(larkbox::webRequest(request).body.size());
  }
  std::printf("%s%s: %zu bytes kept\n", routine.c_str(), announced ? " (100 GB announced)" : "",
              received);
  return 0;
}
