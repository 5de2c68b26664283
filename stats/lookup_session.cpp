/*
 * Destroys the session's JSON document explicitly, before its members are destroyed.
 */
#include "stats/lookup_session.h"

namespace larkbox {

LookUpSession::~LookUpSession() { statsDoc.destroy(); }

}  // namespace larkbox
