// Any response text through parse and the look-ups' reads: no crash, no script run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "json/json_document.h"
#include "json/script_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static larkbox::JsonDocument doc;
  const larkbox::Text text(std::string(reinterpret_cast<const char*>(data), size));
  doc.parse(text);
  doc.getText("data.detail.baseInfo.RoundsPlayed");
  doc.getText("data.detail.LastUpdated");
  doc.count();
  // Nothing the text says may leave a global of its own behind.
  if (doc.engine() && doc.engine()->evalText("typeof pwned") != larkbox::Text("undefined")) {
    __builtin_trap();
  }
  return 0;
}
