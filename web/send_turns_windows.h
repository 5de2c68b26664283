// Whose request WinINet is sending to a server right now.
//
// WinINet keeps one pool of open connections for the whole process, keyed by the
// server it talks to (name, port, https), whatever proxy (here: whichever relay) a
// connection goes through. So a request may leave over a connection that another
// relay holds, and a relay that sees a request arrive must know whose it is. Every
// request to a server therefore takes that server's turn before HttpSendRequest and
// keeps it until its request has shown up at a relay (a new connection, or bytes on
// an idle kept one) or the call has returned: at any moment at most one request to a
// server is on its way, and whatever arrives belongs to the turn's holder. The turn
// is held for microseconds on loopback, so requests side by side still go out side by
// side.
#pragma once

#include <functional>
#include <string>

namespace larkbox::sendTurns {

// The key of a server: "https://host:port".
std::string keyOf(bool secure, const std::string& host, unsigned short port);

// Waits for the server's turn, then holds it for holder, which belongs to the relay
// owner (null for a relay that serves one hop only). False when givenUp() says so
// first (it is asked every few milliseconds while waiting).
bool take(const std::string& key, const void* holder, const void* owner,
          const std::function<bool()>& givenUp);
// Takes the turn for holder only when it is free (or already holder's).
bool tryTake(const std::string& key, const void* holder, const void* owner);
// Ends holder's turn, if it holds it.
void release(const std::string& key, const void* holder);
// The holder of the turn when it belongs to owner; the turn ends with the hand-over.
// Null when the turn is free or another relay's request holds it.
const void* handOver(const std::string& key, const void* owner);

}  // namespace larkbox::sendTurns
