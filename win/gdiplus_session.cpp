/*
 * Pairs GDI+ startup with its shutdown: the token stays 0 unless startup succeeded, and the
 * destructor then skips the shutdown.
 */
#include "win/gdiplus_session.h"

#include <gdiplus.h>

namespace larkbox::win {

GdiplusSession::GdiplusSession() {
  const Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiplusSession::~GdiplusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

}  // namespace larkbox::win
