/*
 * Keeps the number of mails still to collect and asks the mailbox to collect them all. Rows
 * announce a finished collect on the event bus, and the panel, connected from Awake to OnDestroy,
 * lowers its count by one for it. The collect-all button goes through the mailbox instead and sets
 * the count to zero in one step.
 */
#include "lobby/inbox/inbox_collect_panel.h"

#include <algorithm>

#include "framework/events/trigger_manager.h"
#include "lobby/inbox/inbox_common.h"
#include "lobby/inbox/ui_lobby_inbox.h"

using inbox::Show;

void UILobbyInboxCollectPanel::ReadFields(engine::Fields& fields) {
  fields.Read("_emptyObj", _emptyObj);
  fields.Read("_existObj", _existObj);
  fields.Read("_collectAllButton", _collectAllButton);
  fields.Read("_inbox", _inbox);
  fields.Read("_collectCount", _collectCount);
}

void UILobbyInboxCollectPanel::Awake() {
  _onCollect = TriggerManager::Connect(inbox::kOnItemCollect,
                                       TriggerCallBack::Bind(this, &UILobbyInboxCollectPanel::OnCollect), {});
  if (engine::ui::Button* b = _collectAllButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UILobbyInboxCollectPanel::CollectAll));
}

void UILobbyInboxCollectPanel::OnDestroy() {
  _onCollect.Reset();
  if (engine::ui::Button* b = _collectAllButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UILobbyInboxCollectPanel::CollectAll));
}

void UILobbyInboxCollectPanel::SetCollectCount(int32_t value) {
  // An extra collect event at count 0 passes -1, which is stored as 0 and keeps the empty marker
  // showing.
  _collectCount = std::max(value, 0);
  Show(_emptyObj, value <= 0);
}

void UILobbyInboxCollectPanel::CollectSingleItem() {
  TriggerManager::Broadcast(inbox::kOnItemCollect, TriggerType::Trigger);
}

void UILobbyInboxCollectPanel::CollectAll() {
  UILobbyInbox* inbox = _inbox.Get();
  if (inbox == nullptr) return;
  // The callback may run after this panel is gone, so it holds a handle and checks it.
  engine::Handle<UILobbyInboxCollectPanel> self(this);
  inbox->CollectAll([self] {
    if (UILobbyInboxCollectPanel* p = self.Get()) p->SetCollectCount(0);
  });
}
