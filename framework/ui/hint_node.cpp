/*
 * Keeps mailbox counts in a small tree and lets badges show the totals. BuildInboxTree fills
 * NodeMapping and requests the collect list; the answer reaches ApplyCollectList, which writes the
 * counts into the nodes. A node write broadcasts through UpdateDots, and a connected HintDot then
 * reads its node again through the shared Instance. Totals are summed on reading, so a parent
 * needs no write of its own when a child changes.
 */
#include "framework/ui/hint_node.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/utility/seam.h"

std::shared_ptr<HintNodeSystem> HintNodeSystem::Instance;

// ---- HintTreeNode ------------------------------------------------------------------------

int32_t HintTreeNode::Value() const {
  // Summed afresh through the subtree on each call: an own count of 1 with children worth 2 and 3
  // gives 6.
  int32_t v = _selfValue;
  for (const auto& c : _childs)
    if (c) v += c->Value();
  return v;
}

void HintTreeNode::SetSelfValue(int32_t value) {
  _selfValue = value;
  HintNodeSystem::UpdateDots();
}

void HintTreeNode::AddSelfValue() {
  ++_selfValue;
  HintNodeSystem::UpdateDots();
}

void HintTreeNode::MinusSelfValue() {
  // Stopping at 0 keeps a surplus decrement from going negative and cancelling a sibling's count
  // in the parent's sum.
  _selfValue = std::max(0, _selfValue - 1);
  HintNodeSystem::UpdateDots();
}

// Refuses null and the node itself, since a self link would make Value recurse without end. Longer
// loops are not checked for, so callers must keep the links a tree.
void HintTreeNode::AddChild(std::shared_ptr<HintTreeNode> node) {
  if (node && node.get() != this) _childs.push_back(std::move(node));
}

// ---- HintNodeSystem ----------------------------------------------------------------------

void HintNodeSystem::BuildInboxTree() {
  engine::log::Info("Node>BUILD");
  NodeMapping.clear();
  auto root = std::make_shared<HintTreeNode>();
  auto collect = std::make_shared<HintTreeNode>();
  auto send = std::make_shared<HintTreeNode>();
  auto request = std::make_shared<HintTreeNode>();
  auto gift = std::make_shared<HintTreeNode>();
  NodeMapping[HintNodeKey::KeyInboxRoot] = root;
  NodeMapping[HintNodeKey::KeyInboxCollect] = collect;
  NodeMapping[HintNodeKey::KeyInboxSend] = send;
  NodeMapping[HintNodeKey::KeyInboxRequest] = request;
  NodeMapping[HintNodeKey::KeyInboxGift] = gift;
  root->AddChild(collect);
  root->AddChild(send);
  root->AddChild(request);
  root->AddChild(gift);
  if (InboxSource* inbox = seam::Get<InboxSource>()) {
    // The answer may come after this system is gone, so the callback holds only a weak reference
    // and drops the list in that case.
    std::weak_ptr<HintNodeSystem> self = weak_from_this();
    inbox->RequestCollectList([self](const std::vector<InboxMessageInfo>& list) {
      if (auto tree = self.lock()) tree->ApplyCollectList(list);
    });
  }
}

// Kinds 1 and 2 count until their state is 1; kind 3 counts in any state. Messages with kind and
// state (1, 0), (2, 1) and (3, 1) give collect 1 and request 1. The results replace the old
// counts, and a list that arrives after ClearTree finds no nodes and changes nothing.
void HintNodeSystem::ApplyCollectList(const std::vector<InboxMessageInfo>& list) {
  int32_t collect = 0, request = 0;
  for (const auto& m : list) {
    if ((m.kind == 1 || m.kind == 2) && m.state != 1) ++collect;
    else if (m.kind == 3) ++request;
  }
  if (HintTreeNode* n = Node(HintNodeKey::KeyInboxCollect)) n->SetSelfValue(collect);
  if (HintTreeNode* n = Node(HintNodeKey::KeyInboxRequest)) n->SetSelfValue(request);
}

void HintNodeSystem::ClearTree() {
  engine::log::Info("Node>Clear");
  NodeMapping.clear();
}

HintTreeNode* HintNodeSystem::Node(int32_t key) const {
  auto it = NodeMapping.find(key);
  return it == NodeMapping.end() ? nullptr : it->second.get();
}

void HintNodeSystem::UpdateDots() {
  TriggerManager::Broadcast(TriggerIDCollection::HintDot::UpdateHintDot, TriggerType::Trigger);
}

HintTreeNode* HintNodeSystem::Writable(int32_t key) {
  // A missing Instance and an unknown key both end as null, so the keyed writers need a single
  // check.
  HintTreeNode* node = Instance ? Instance->Node(key) : nullptr;
  if (!node)
    engine::log::Warning("[HintNode] no badge node {}: the tree is cleared or not built yet; the change is ignored",
                         key);
  return node;
}

void HintNodeSystem::SetSelfValue(int32_t key, int32_t value) {
  if (HintTreeNode* n = Writable(key)) n->SetSelfValue(value);
}

void HintNodeSystem::AddSelfValue(int32_t key) {
  if (HintTreeNode* n = Writable(key)) n->AddSelfValue();
}

void HintNodeSystem::MinusSelfValue(int32_t key) {
  if (HintTreeNode* n = Writable(key)) n->MinusSelfValue();
}

int32_t HintNodeSystem::ValueOf(int32_t key) {
  HintTreeNode* n = Instance ? Instance->Node(key) : nullptr;
  return n ? n->Value() : 0;
}

// ---- HintDot -----------------------------------------------------------------------------

void HintDot::AddListener() {
  updateHintDot_ = TriggerManager::Connect(TriggerIDCollection::HintDot::UpdateHintDot,
                                           TriggerCallBack::Bind(this, &HintDot::OnUpdateHintDot), {});
}

void HintDot::RemoveListener() { updateHintDot_.Reset(); }

void HintDot::OnEnable() {
  AddListener();
  // Broadcasts sent while the badge was disabled did not reach it, so it catches up here.
  UpdateUI();
}

void HintDot::OnDisable() { RemoveListener(); }

void HintDot::SetBindID(int32_t bindID) {
  _bindNodeID = bindID;
  UpdateUI();
}

void HintDot::UpdateUI() {
  HintTreeNode* node = HintNodeSystem::Instance ? HintNodeSystem::Instance->Node(_bindNodeID) : nullptr;
  engine::GameObject* img = _img.Get();
  // Without a node the badge is hidden and the label keeps its old text.
  if (!node) {
    if (img) img->SetActive(false);
    return;
  }
  const int32_t value = node->Value();
  if (img) img->SetActive(value != 0);
  if (engine::ui::Text* t = _text.Get()) t->SetText(std::to_string(value));
}

void HintDot::ReadFields(engine::Fields& f) {
  f.Read("_bindNodeID", _bindNodeID);
  f.Read("_text", _text);
  f.Read("_img", _img);
}
