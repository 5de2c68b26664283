// The window as the handlers see it: a handful of operations on controls named by
// their layout names (UTF-8, Chinese names included). The Qt window implements it;
// the look-ups and the navigation handlers know nothing of widgets.
#pragma once

#include <string_view>

#include "text/text.h"

namespace larkbox {

class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // Label captions, GBK. An unknown name reads as the empty text and ignores a write.
  virtual Text caption(std::string_view control) const = 0;
  virtual void setCaption(std::string_view control, const Text& caption) = 0;

  virtual bool visible(std::string_view control) const = 0;
  virtual void setVisible(std::string_view control, bool visible) = 0;

  // Picture box contents as encoded JPEG or PNG bytes. Empty or undecodable bytes
  // never fail: the box shows nothing until the next valid picture replaces it.
  virtual void setPicture(std::string_view control, const Bytes& encodedImage) = 0;

  // Edit box contents, GBK.
  virtual Text content(std::string_view control) const = 0;
  virtual void setContent(std::string_view control, const Text& content) = 0;

  // Tab control page, 1 to 4.
  virtual int currentPage(std::string_view control) const = 0;
  virtual void setCurrentPage(std::string_view control, int page) = 0;
};

}  // namespace larkbox
