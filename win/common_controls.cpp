#include "win/common_controls.h"

#include "win/resource_ids.h"

namespace larkbox::win {
namespace {

// The context of the program's second manifest, made once and kept for the process.
HANDLE commonControlsContext() {
  static const HANDLE context = [] {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(LARKBOX_COMMON_CONTROLS_MANIFEST);
    // Windows wants the module's path beside its handle for a manifest in a resource.
    request.lpSource = length > 0 && length < MAX_PATH ? program : nullptr;
    return CreateActCtxW(&request);
  }();
  return context;
}

}  // namespace

CommonControls6::CommonControls6() {
  const HANDLE context = commonControlsContext();
  if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != FALSE;
}

CommonControls6::~CommonControls6() {
  if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace larkbox::win
