#include "shell/global_objects.h"

#include <memory>

namespace larkbox {
namespace {

// The one owner of the program's shared state; everything else gets a reference.
std::unique_ptr<LookUpSession>& sessionOwner() {
  static std::unique_ptr<LookUpSession> owner;
  return owner;
}

}  // namespace

LookUpSession& createGlobalObjects() {
  if (!sessionOwner()) sessionOwner() = std::make_unique<LookUpSession>();
  return *sessionOwner();
}

void destroyGlobalObjects() { sessionOwner().reset(); }

}  // namespace larkbox
