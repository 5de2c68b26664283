// One answer of the official API, parsed into a JsonDocument of its own and read by
// paths that the program builds from fixed names and indexes (never from a text of
// the answer). A reader for the worker of a look-up: it shares no engine, so each
// worker thread may hold its own.
//
// The body is UTF-8 as it arrived; the engine speaks GBK at its edge, so the body is
// converted first (a character GBK cannot hold becomes "?"; the members read here
// are ASCII or end up in GBK texts anyway). An empty body, a body that is not JSON
// and the JSON text "null" read as an answer that holds nothing: every read gives
// its empty result.
#pragma once

#include <optional>
#include <string>

#include "json/json_document.h"

namespace larkbox {

class ApiDocument final {
 public:
  explicit ApiDocument(const std::string& utf8Body);
  ~ApiDocument();
  ApiDocument(const ApiDocument&) = delete;
  ApiDocument& operator=(const ApiDocument&) = delete;

  // Whether the body parsed to a value.
  bool parsed() const { return parsed_; }

  // A JSON number that a label can show as it stands: finite and within
  // kLargestFigure either way (pubg_figures.h); nothing for any other value (a
  // string "12" included), a missing member, or a path under a missing parent.
  std::optional<double> number(const std::string& path);
  // A string as it stands, or a number as realToText writes it, in GBK; nothing for
  // any other value.
  std::optional<std::string> text(const std::string& path);
  // Whether the value is the boolean true (a string "true" is not).
  bool isTrue(const std::string& path);
  // The length of the array at path; 0 when there is no array there.
  int count(const std::string& path);

 private:
  JsonDocument document_;
  bool parsed_ = false;
};

}  // namespace larkbox
