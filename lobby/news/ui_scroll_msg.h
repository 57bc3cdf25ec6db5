#pragma once
// The lobby's marquee: texts pushed by the lobby server wait in static storage shared by every
// marquee of the process, so that lines pushed before a marquee exists (during login or in a
// game scene) are kept and shown once one starts. The push helper adds lines; the restart path
// clears them. A marquee component that starts takes over the waiting lines.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "push.pb.h"

/// One marquee line.
struct ScrollMsgData {
  /// Repeat period in seconds; 0 shows the line once.
  float LoopFrequency = 0;
  /// When the line is next due (local wall clock, milliseconds); the largest value: never.
  int64_t TriggerTime = 0;
  /// The text, shown as it arrived.
  std::string Info;

  /// Sets the next due time: a period after now for a repeating line; for a one-time line now
  /// when `isInit` (a new line), else never again.
  void SetTriigerTime(bool isInit);
};

/// The marquee bar.
class UIScrollMsg : public engine::Component {
 public:
  /// Makes a line of the pushed message and keeps it (running list once a marquee runs, waiting
  /// queue before), then broadcasts "UISM_AddMessage".
  static void AddMarqueeMessage(const lbyproto::MarqueeMsg& msg);
  /// Drops every line and the started flag: the marquee starts afresh with the next line.
  static void ClearMarqueeList();

  /// Every known line, in arrival order (entries stay until cleared).
  static const std::vector<ScrollMsgData>& Messages() { return _msgs; }
  /// Lines that arrived while no marquee ran.
  static const std::deque<ScrollMsgData>& CachedMessages() { return _cacheMsgs; }
  /// True while a marquee runs.
  static bool IsInit() { return _isInit; }

  /// The bar's animator (triggers "On" and "Off"); optional.
  engine::Handle<engine::Animator> _anim;
  /// The bar's background, shown and hidden by the bar's animations; optional.
  engine::Handle<engine::GameObject> _bg;
  /// The scrolling text.
  engine::Handle<engine::ui::Text> textMsg;
  /// Seconds one pass takes.
  float duration = 10.f;
  /// Objects whose anchored positions are where a pass starts and where it ends.
  engine::Handle<engine::GameObject> startPos;
  engine::Handle<engine::GameObject> endPos;
  /// Where the running pass moves the text to (set per pass).
  engine::Vec2 currentEndPos{};
  /// Units per second of the running pass (set per pass).
  float speed = 0;

  /// True while a line is scrolling.
  static bool IsScrolling() { return _startScroll; }

  /// Bus reaction of "UISM_AddMessage": the bar opens.
  void AddMessage(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Animation event: shows the background.
  void ANIM_SetBackgroundOn();
  /// Animation event: hides the background.
  void ANIM_SetBackgroundOff();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetAnimTrigger(const char* name);
  // One pass of the line at `index` of the running list.
  engine::Routine StartScroll(size_t index);

  static inline std::vector<ScrollMsgData> _msgs;
  static inline std::deque<ScrollMsgData> _cacheMsgs;
  static inline bool _startScroll = false;
  static inline bool _isInit = false;
  engine::ScopedConnection addMessage_;  // bound at start
  bool passRunning_ = false;             // this bar runs the current pass
  size_t passIndex_ = 0;                 // the line of that pass
};
