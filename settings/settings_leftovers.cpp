/*
 * Builds the names of temporary settings files and recovers the writer's process id from them,
 * both from one shared prefix.
 */
#include "settings/settings_leftovers.h"

#include <charconv>

namespace larkbox {
namespace {

// Decimal digits only, at least one, fitting 64 bits.
std::optional<std::uint64_t> decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing stops at the first non-digit, so "12a" leaves a rest and is refused; a number over 64
  // bits sets the error.
  if (error != std::errc() || rest != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string settingsTemporaryName(std::uint64_t processId, unsigned counter) {
  return kSettingsTemporaryPrefix + std::to_string(processId) + "-" + std::to_string(counter);
}

std::optional<std::uint64_t> settingsTemporaryWriter(std::string_view name) {
  const std::string_view prefix = kSettingsTemporaryPrefix;
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  // Splits at the first dash: "812-3" gives 812, while "812-3-4" fails because "3-4" is not a
  // number.
  if (dash == std::string_view::npos || !decimal(name.substr(dash + 1))) return std::nullopt;
  return decimal(name.substr(0, dash));
}

}  // namespace larkbox
