// What the curl transfers of the process keep between exchanges: the share of name and
// TLS session caches, and the multi handles whose connection caches hold the open
// connections that later exchanges to the same host reuse.
//
// Connections live in the connection cache of the multi handle a transfer ran in, so
// keeping a connection means keeping its multi handle. Each kept handle serves one
// transfer at a time (curl's share of a connection cache is not safe between threads
// that run transfers at the same time), so exchanges side by side each take one of
// their own, and a host asked twice at once keeps two connections. An idle handle is
// closed, with its connections, once its idle time has passed (by a thread of the
// pool's own) and at exit.
#pragma once

#include <curl/curl.h>

#include "web/curl_library.h"

#include <chrono>
#include <memory>
#include <string>

namespace larkbox {

// The process's name and TLS session caches; null when curl could not make them.
CURLSH* processShare();

struct MultiCloser {
  void operator()(CURLM* handle) const { curl().multi_cleanup(handle); }
};
using OwnedMulti = std::unique_ptr<CURLM, MultiCloser>;

// A multi handle for a transfer to origin ("scheme://host:port"): the kept one that
// last served that origin when there is one, else a new one. Null when curl cannot make
// one.
OwnedMulti takeKeptMulti(const std::string& origin);

// Keeps the handle and its open connections for the next transfer to origin, for at
// most idle; then it is closed.
void keepMulti(OwnedMulti multi, const std::string& origin, std::chrono::seconds idle);

// How many idle handles are kept for origin.
int idleMultisFor(const std::string& origin);

// Closes every idle handle, with its connections, now.
void closeIdleMultis();

}  // namespace larkbox
