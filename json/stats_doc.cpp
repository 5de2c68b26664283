/*
 * Creates and frees the one shared JsonDocument; a null pointer marks its absence, so repeated
 * calls do nothing.
 */
#include "json/stats_doc.h"

namespace larkbox {

JsonDocument* statsDoc = nullptr;

void createStatsDoc() {
  if (statsDoc == nullptr) {
    statsDoc = new JsonDocument();
  }
}

void destroyStatsDoc() {
  if (statsDoc == nullptr) {
    return;
  }
  statsDoc->destroy();
  delete statsDoc;
  statsDoc = nullptr;
}

}  // namespace larkbox
