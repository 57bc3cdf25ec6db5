/*
 * Scrolls queued text lines across a bar, one at a time. AddMarqueeMessage stores a line in the
 * waiting queue or the running list, depending on _isInit, and Start moves the waiting lines over.
 * Update looks for a due line and starts StartScroll, which prepares the pass and waits for its
 * end while further Updates move the text. The lists, _isInit and _startScroll are static and
 * outlive a bar; passRunning_ and passIndex_ say what this bar itself is scrolling.
 */
#include "lobby/news/ui_scroll_msg.h"

#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace {

// No clock value exceeds this, so the test TriggerTime < now in Update stays false.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

int64_t NowMillis() {
  engine::ClockSource& clock = engine::Clock();
  // The offset is in minutes: 480 adds 28,800,000 ms. Due times and the test in Update both use
  // this clock.
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

void ScrollMsgData::SetTriigerTime(bool isInit) {
  if (LoopFrequency != 0) {
    // A period of 2.5 gives 2500 ms. isInit plays no part here, so a new repeating line first
    // shows one period after it arrives.
    TriggerTime = NowMillis() + static_cast<int64_t>(std::llround(static_cast<double>(LoopFrequency) * 1000.0));
  } else {
    TriggerTime = isInit ? NowMillis() : kNever;
  }
}

void UIScrollMsg::AddMarqueeMessage(const lbyproto::MarqueeMsg& msg) {
  ScrollMsgData data;
  data.LoopFrequency = static_cast<float>(msg.rate());
  data.Info = msg.msg();
  data.SetTriigerTime(true);
  // Decides by the static flag, because the sender has no bar at hand and there may be none yet.
  if (_isInit) _msgs.push_back(std::move(data));
  else _cacheMsgs.push_back(std::move(data));
  TriggerManager::Broadcast(TriggerIDCollection::UIScrollMsg::AddMessage, TriggerType::Trigger);
}

void UIScrollMsg::ClearMarqueeList() {
  _msgs.clear();
  _cacheMsgs.clear();
  // With the flag down, Update idles and new lines go to the waiting queue until a Start raises it
  // again.
  _isInit = false;
}

void UIScrollMsg::ReadFields(engine::Fields& fields) {
  fields.Read("_anim", _anim);
  fields.Read("_bg", _bg);
  fields.Read("textMsg", textMsg);
  fields.Read("duration", duration);
  fields.Read("startPos", startPos);
  fields.Read("endPos", endPos);
}

void UIScrollMsg::Start() {
  addMessage_ = TriggerManager::Connect(TriggerIDCollection::UIScrollMsg::AddMessage,
                                        TriggerCallBack::Bind(this, &UIScrollMsg::AddMessage), {});
  // Taken from the front, so the lines keep their order of arrival.
  while (!_cacheMsgs.empty()) {
    _msgs.push_back(std::move(_cacheMsgs.front()));
    _cacheMsgs.pop_front();
  }
  if (_msgs.empty()) SetAnimTrigger("Off");
  _isInit = true;
}

void UIScrollMsg::Update() {
  if (!_isInit) return;
  if (!_startScroll) {
    const int64_t now = NowMillis();
    for (size_t i = 0; i < _msgs.size(); ++i) {
      // The first due line in list order wins, not the most overdue one. The break matters, since
      // there is one text to scroll.
      if (_msgs[i].TriggerTime < now) {
        StartCoroutine(StartScroll(i));
        break;
      }
    }
    return;
  }
  if (!passRunning_) return;
  engine::ui::Text* text = textMsg.Get();
  if (!text) return;
  engine::Vec2& at = text->gameObject().transform().Rect().anchoredPosition;
  const float dx = currentEndPos.x - at.x;
  const float dy = currentEndPos.y - at.y;
  const float left = std::sqrt(dx * dx + dy * dy);
  const float step = speed * engine::Time::deltaTime;
  // Landing exactly on the end avoids overshooting it, and a distance of 0 never reaches the
  // division below.
  if (left <= step || left == 0) {
    at = currentEndPos;
  } else {
    // Moves along the straight line to the end: with dx 30, dy 40 and a step of 5, the distance is
    // 50 and the text moves by 3 and 4.
    at.x += dx / left * step;
    at.y += dy / left * step;
  }
}

engine::Routine UIScrollMsg::StartScroll(size_t index) {
  SetAnimTrigger("On");
  // Keeps the line from being due during its own pass; the next due time is set when the pass
  // ends.
  _msgs[index].TriggerTime = kNever;
  engine::ui::Text* text = textMsg.Get();
  float width = 0;
  if (text) {
    // The text has to be set before its width is read, as the speed and the end depend on it.
    text->SetText(_msgs[index].Info);
    width = text->preferredWidth();
  }
  const engine::Vec2 from = startPos.Get() ? startPos.Get()->transform().Rect().anchoredPosition : engine::Vec2{};
  const engine::Vec2 to = endPos.Get() ? endPos.Get()->transform().Rect().anchoredPosition : engine::Vec2{};
  // The path is the gap plus the text's width, so longer lines move faster. From x 500 to -500
  // with a width of 200 in 10 seconds, the speed is 120 and the end lies at -700.
  speed = duration > 0 ? (width + std::fabs(from.x - to.x)) / duration : 0;
  if (text) text->gameObject().transform().Rect().anchoredPosition = from;
  currentEndPos = {to.x - width, to.y};
  _startScroll = true;
  passRunning_ = true;
  passIndex_ = index;
  // Time ends the pass, not the text's position.
  co_await engine::WaitForSeconds{duration};
  passRunning_ = false;
  // A clear during the pass emptied the list: the line is gone and nothing is due again.
  if (index < _msgs.size()) _msgs[index].SetTriigerTime(false);
  _startScroll = false;
  SetAnimTrigger("Off");
}

void UIScrollMsg::OnDisable() {
  // The pass routine dies with the bar; without this the flag would stay set and no later bar
  // would ever scroll a line again, and the cut line would never be due again.
  if (passRunning_) {
    passRunning_ = false;
    _startScroll = false;
    // A repeating line is due again a period after the cut; a one-time line stays at never.
    if (passIndex_ < _msgs.size()) _msgs[passIndex_].SetTriigerTime(false);
  }
}

void UIScrollMsg::OnDestroy() {
  // Frees the shared scroll flag if this bar still holds it; a second call finds passRunning_
  // false and does nothing.
  OnDisable();
  _isInit = false;
  // Assigning an empty connection drops the bus subscription bound to this object.
  addMessage_ = {};
}

void UIScrollMsg::AddMessage(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {
  SetAnimTrigger("On");
}

void UIScrollMsg::ANIM_SetBackgroundOn() {
  if (engine::GameObject* bg = _bg.Get()) bg->SetActive(true);
}

void UIScrollMsg::ANIM_SetBackgroundOff() {
  if (engine::GameObject* bg = _bg.Get()) bg->SetActive(false);
}

void UIScrollMsg::SetAnimTrigger(const char* name) {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger(name);
}
