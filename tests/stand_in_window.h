// A window without a toolkit for the tests of the handlers: WindowControls over plain
// maps, started as the layout table says, recording what the handlers do to it
// (captions, pictures, pages, the boxes they show) and answering the boxes from a
// script. Clicks, the created event and the close request run the bound handlers as
// a real window runs them; calls posted from worker threads wait in a queue until the
// test lets the window's thread run them (settle, runPosted).
//
// It behaves as both real windows do where the handlers can tell: a control of
// another kind reads as empty and ignores a write, a page outside 1 to 4 is ignored,
// a box answers as its buttons allow (an Information box always Ok), and posted calls
// are dropped once the window is destroyed. What only a real window shows (fonts,
// pixels, the keyboard, the boxes' looks) the front ends' own window tests check.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "layout/layout.h"
#include "layout/window_controls.h"
#include "layout/window_events.h"
#include "text/gbk.h"

namespace larkbox::testing {

class StandInWindow final : public EventBoundWindow {
 public:
  explicit StandInWindow(std::string_view microblogUrl = "weibo.example/larkbox") {
    for (const ControlRow& row : layoutTable()) {
      const Text start = utf8ToGbk(startCaption(row, microblogUrl));
      if (row.kind == ControlKind::Label) captions_[row.id] = start;
      if (row.kind == ControlKind::EditBox) contents_[row.id] = start;
      visible_[row.id] = row.visibleAtStart && row.kind != ControlKind::NonVisual;
    }
    page_ = windowLayout().startPage;
  }

  // ---- WindowControls ----
  Text caption(ControlId control) const override { return found(captions_, control); }
  void setCaption(ControlId control, const Text& caption) override {
    if (!captions_.contains(control)) return;
    captions_[control] = caption;
    ++captionWrites_[control];
  }
  // How often the handlers have written a control's caption: a caption written again
  // with the same text counts too.
  int captionWrites(ControlId control) const {
    const auto at = captionWrites_.find(control);
    return at == captionWrites_.end() ? 0 : at->second;
  }
  bool emphasised(ControlId control) const override { return emphasised_.contains(control); }
  void setEmphasised(ControlId control, bool emphasised) override {
    if (layoutRow(control).kind != ControlKind::Label || !layoutRow(control).emphasisColour) return;
    if (emphasised) {
      emphasised_.insert(control);
    } else {
      emphasised_.erase(control);
    }
  }
  bool visible(ControlId control) const override { return visible_.at(control); }
  void setVisible(ControlId control, bool visible) override {
    if (layoutRow(control).kind != ControlKind::NonVisual) visible_[control] = visible;
  }
  void setPicture(ControlId control, const Bytes& encodedImage) override {
    if (layoutRow(control).kind == ControlKind::PictureBox) pictures_[control] = encodedImage;
  }
  Text content(ControlId control) const override { return found(contents_, control); }
  void setContent(ControlId control, const Text& content) override {
    if (contents_.contains(control)) contents_[control] = content;
  }
  int currentPage(ControlId control) const override {
    return control == ControlId::Pages ? page_ : 0;
  }
  void setCurrentPage(ControlId control, int page) override {
    if (control == ControlId::Pages && page >= 1 && page <= windowLayout().pageCount) page_ = page;
  }
  MessageAnswer showMessage(const Text& text, MessageKind kind) override {
    seen.push_back(gbkToUtf8(text));
    kinds.push_back(kind);
    MessageAnswer answer = MessageAnswer::Ok;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    return kind == MessageKind::Information ? MessageAnswer::Ok : answer;
  }
  std::optional<Text> askForSecret(const Text& prompt) override {
    seen.push_back("secret: " + gbkToUtf8(prompt));
    kinds.push_back(MessageKind::Question);
    if (secrets_.empty()) return std::nullopt;
    std::optional<std::string> reply = secrets_.front();
    secrets_.pop_front();
    if (!reply) return std::nullopt;
    return utf8ToGbk(*reply);
  }
  void destroyLater() override { destroyed_ = true; }
  void post(std::function<void()> call) override {
    const std::lock_guard lock(postLock_);
    if (!destroyed_) posted_.push_back(std::move(call));
  }
  void setBusy(bool busy) override { busy_ = busy; }

  // ---- What a player does ----
  // A click on the control: its handler at this moment, if any, runs to its end.
  void click(ControlId control) { events_.click(control); }
  bool clickable(ControlId control) const { return events_.bound(control); }
  // Alt+F4: the close handler, or the window goes at once without one.
  void requestClose() {
    if (!events_.requestClose()) destroyed_ = true;
  }

  // ---- The script the boxes follow ----
  // Answers to Question and ExitQuestion boxes, in turn (Ok once they run out).
  void answerBoxes(std::vector<MessageAnswer> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }
  // Replies to the secret dialog, UTF-8, in turn; nothing is 取消 (so is running out).
  void enterSecret(std::optional<std::string> reply) { secrets_.push_back(std::move(reply)); }

  // ---- What the handlers did ----
  // Every box in order, UTF-8: a message box's text, or "secret: " and the prompt.
  std::vector<std::string> seen;
  std::vector<MessageKind> kinds;
  std::optional<Bytes> picture(ControlId control) const {
    const auto at = pictures_.find(control);
    return at == pictures_.end() ? std::nullopt : std::optional<Bytes>(at->second);
  }
  std::string captionUtf8(ControlId control) const { return gbkToUtf8(caption(control)); }
  bool busy() const { return busy_; }
  bool destroyed() const { return destroyed_; }

  // ---- The window's thread ----
  // Runs the calls posted so far, in order; how many ran.
  int runPosted() {
    std::deque<std::function<void()>> calls;
    {
      const std::lock_guard lock(postLock_);
      calls.swap(posted_);
    }
    for (const std::function<void()>& call : calls) call();
    return static_cast<int>(calls.size());
  }
  // Runs posted calls until the condition holds; false when it still does not after
  // the time limit (which only keeps a broken test from hanging).
  bool runUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (runPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  static Text found(const std::map<ControlId, Text>& texts, ControlId control) {
    const auto at = texts.find(control);
    return at == texts.end() ? Text() : at->second;
  }

  std::map<ControlId, Text> captions_;
  std::map<ControlId, int> captionWrites_;
  std::map<ControlId, Text> contents_;
  std::map<ControlId, bool> visible_;
  std::map<ControlId, Bytes> pictures_;
  std::set<ControlId> emphasised_;
  int page_ = 0;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> secrets_;
  bool busy_ = false;
  std::atomic<bool> destroyed_ = false;
  std::mutex postLock_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace larkbox::testing
