// Shared by the programs the Windows start-up bench compares: once the window of this
// thread has painted for the first time and no paint is left waiting (its controls
// included), print the performance counter and the peak working set so far, and end
// the process, at once or through its message loop. Hooks see each WM_PAINT, whether
// the message loop dispatches it or it is sent (UpdateWindow); a message posted to the
// painted window then comes back only after that paint has ended (posted messages go
// before further paints), and there the queue is asked whether any window still waits
// for its paint.
#pragma once

#include <windows.h>

#include <psapi.h>

#include <cstdio>

namespace larkbox::bench {

// How a program ends once its first paint is measured: at once (nothing after the
// measure costs the bench's time), or by leaving its message loop, after the calls
// already posted to it have run (what the program does once it is on screen).
enum class AfterTheMeasure { Exit, LeaveMessageLoop };

inline AfterTheMeasure& afterTheMeasure() {
  static AfterTheMeasure after = AfterTheMeasure::Exit;
  return after;
}

inline UINT paintedMessage() {
  static const UINT message = RegisterWindowMessageW(L"larkbox.bench.painted");
  return message;
}

inline LRESULT CALLBACK watchPaints(int code, WPARAM removal, LPARAM parameter) {
  const auto* message = reinterpret_cast<const MSG*>(parameter);
  if (code == HC_ACTION && removal == PM_REMOVE) {
    if (message->message == WM_PAINT) {
      PostMessageW(message->hwnd, paintedMessage(), 0, 0);
    } else if (message->message == paintedMessage() &&
               (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT) == 0) {
      LARGE_INTEGER now{};
      QueryPerformanceCounter(&now);
      PROCESS_MEMORY_COUNTERS memory{};
      memory.cb = sizeof memory;
      GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
      std::printf("first-paint-counter %lld\npeak-kb %llu\n", static_cast<long long>(now.QuadPart),
                  static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
      std::fflush(stdout);
      // The measure is taken: nothing after it (the exit question, the clean-up) counts.
      if (afterTheMeasure() == AfterTheMeasure::Exit) ExitProcess(0);
      PostQuitMessage(0);
    }
  }
  return CallNextHookEx(nullptr, code, removal, parameter);
}

inline LRESULT CALLBACK watchSentPaints(int code, WPARAM sent, LPARAM parameter) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(parameter);
  if (code == HC_ACTION && message->message == WM_PAINT)
    PostMessageW(message->hwnd, paintedMessage(), 0, 0);
  return CallNextHookEx(nullptr, code, sent, parameter);
}

// Call on the window's thread before the window is made.
inline void reportFirstPaint(AfterTheMeasure after = AfterTheMeasure::Exit) {
  afterTheMeasure() = after;
  SetWindowsHookExW(WH_GETMESSAGE, &watchPaints, nullptr, GetCurrentThreadId());
  SetWindowsHookExW(WH_CALLWNDPROCRET, &watchSentPaints, nullptr, GetCurrentThreadId());
}

}  // namespace larkbox::bench
