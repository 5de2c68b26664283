// Redirects, the same on every platform: which answers are redirects a transfer
// follows, what a followed redirect does to the request, and whether the rule allows
// the hop. Each transfer layer describes a hop as its own target (scheme, host, port)
// and asks here.
#pragma once

#include "web/transfer.h"

namespace larkbox {

// isFollowedStatus(302) == true; isFollowedStatus(304) == false: 301, 302, 303, 307 and
// 308 move a request elsewhere; every other answer is the answer.
constexpr bool isFollowedStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether the followed request keeps its method and body: 307 and 308 do; after 301,
// 302 and 303 it becomes a GET without a body, as browsers and the platforms' clients
// make it.
constexpr bool keepsMethodAndBody(int status) { return status == 307 || status == 308; }

// Target: a hop with `secure` (https), `host` and `port`, as a transfer layer reads
// them. `first` is the request's own target, `current` the hop that answered with the
// redirect, `next` where it points.
template <typename Target>
bool mayFollowRedirect(RedirectRule rule, const Target& first, const Target& current,
                       const Target& next) {
  if (rule == RedirectRule::Never) return false;
  if (current.secure && !next.secure) return false;
  if (rule == RedirectRule::SameHostAndPort) {
    return next.host == first.host && next.port == first.port && next.secure == first.secure;
  }
  return true;
}

}  // namespace larkbox
