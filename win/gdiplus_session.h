// GDI+ for the program's lifetime: started before the window decodes its first picture,
// shut down after the last picture is gone. A failed start leaves the window without
// pictures, never without a window.
#pragma once

#include <windows.h>

namespace larkbox::win {

class GdiplusSession final {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace larkbox::win
