// A tiny Windows program that only waits: the process check's tests start copies of it
// under the game's name. It ends by itself after five minutes should a test not end
// it.
#include <windows.h>

int main() {
  ::Sleep(5 * 60 * 1000);
  return 0;
}
