#include "lobby/news/ui_scroll_msg.h"

#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/fields.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

int64_t NowMillis() {
  engine::ClockSource& clock = engine::Clock();
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

void ScrollMsgData::SetTriigerTime(bool isInit) {
  if (LoopFrequency != 0) {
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
  if (_isInit) _msgs.push_back(std::move(data));
  else _cacheMsgs.push_back(std::move(data));
  TriggerManager::Broadcast(TriggerIDCollection::UIScrollMsg::AddMessage, TriggerType::Trigger);
}

void UIScrollMsg::ClearMarqueeList() {
  _msgs.clear();
  _cacheMsgs.clear();
  _isInit = false;
}

void UIScrollMsg::ReadFields(engine::Fields& fields) {
  fields.Read("_anim", _anim);
  fields.Read("_bg", _bg);
}

void UIScrollMsg::Start() {
  addMessage_ = TriggerManager::Connect(TriggerIDCollection::UIScrollMsg::AddMessage,
                                        TriggerCallBack::Bind(this, &UIScrollMsg::AddMessage), {});
  while (!_cacheMsgs.empty()) {
    _msgs.push_back(std::move(_cacheMsgs.front()));
    _cacheMsgs.pop_front();
  }
  if (_msgs.empty()) SetAnimTrigger("Off");
  _isInit = true;
}

void UIScrollMsg::OnDestroy() { _isInit = false; }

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
