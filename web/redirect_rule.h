// Whether a transfer may follow a redirect, the same on every platform: each transfer
// layer describes a hop as its own target (scheme, host, port) and asks here.
#pragma once

#include "web/transfer.h"

namespace larkbox {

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
