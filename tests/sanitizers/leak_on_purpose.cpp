// Loses one allocation on purpose, in a function of ours that the leak report must
// name: leak_is_still_reported.sh checks that the suppressions the test command uses
// hide third-party leaks only.
#include <cstdio>

namespace {

[[gnu::noinline]] int* larkboxLeakOnPurpose() {
  int* lost = new int[32];
  lost[0] = 1;
  return lost;
}

}  // namespace

int main() {
  int* lost = larkboxLeakOnPurpose();
  std::printf("%d\n", lost[0]);
  lost = nullptr;  // the only pointer is gone before exit
  return 0;
}
