#pragma once
// The mailbox badge tree: count nodes addressed by integer keys, a node's value being its own
// count plus its children's, and the badges (HintDot) that show a node's value. Every change
// broadcasts "UpdateHintDot" and every enabled badge redraws.
//
// The tree is rebuilt at each login and cleared on each return to the logo. A write to a node
// that is not in the tree (cleared, not built yet, or an unknown key) is ignored with a warning;
// use the keyed writers (SetSelfValue(key, ...)) rather than holding nodes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/text.h"

/// Keys of the badge tree's nodes.
struct HintNodeKey {
  static constexpr int32_t KeyNone = -1;
  static constexpr int32_t KeyInboxRoot = 0;
  static constexpr int32_t KeyInboxCollect = 1;
  static constexpr int32_t KeyInboxSend = 2;
  static constexpr int32_t KeyInboxRequest = 3;
  static constexpr int32_t KeyInboxGift = 4;
};

/// One count node.
class HintTreeNode {
 public:
  /// The node's own count.
  int32_t _selfValue = 0;
  /// The child nodes, in the order added.
  std::vector<std::shared_ptr<HintTreeNode>> _childs;

  /// Own count plus every child's value.
  int32_t Value() const;
  /// Sets the own count and redraws the badges.
  void SetSelfValue(int32_t value);
  /// Adds 1 and redraws.
  void AddSelfValue();
  /// Subtracts 1, never below 0, and redraws.
  void MinusSelfValue();
  void AddChild(std::shared_ptr<HintTreeNode> node);
};

/// One mailbox message as the collect list counts it.
struct InboxMessageInfo {
  /// Reward 1, FriendGift 2, FriendAddRequest 3 (others count for nothing).
  int32_t kind = 0;
  /// Collected 1.
  int32_t state = 0;
};

/// The mailbox's collect list as the badge tree asks for it; the lobby module hands in the
/// implementation over the mailbox socket helper.
class InboxSource {
 public:
  static constexpr std::string_view kSeamName = "InboxSource";
  virtual ~InboxSource() = default;
  /// Asks the lobby server for the mailbox's collect list; `answer` gets its messages once they
  /// arrive (never when nothing can ask).
  virtual void RequestCollectList(std::function<void(const std::vector<InboxMessageInfo>&)> answer) = 0;
};

/// The badge tree of the current login.
class HintNodeSystem : public std::enable_shared_from_this<HintNodeSystem> {
 public:
  /// The tree of the current login (none before the first login).
  static std::shared_ptr<HintNodeSystem> Instance;

  std::map<int32_t, std::shared_ptr<HintTreeNode>> NodeMapping;

  /// Builds the five inbox nodes and asks the inbox source for the collect list (without one the
  /// counts start at 0).
  void BuildInboxTree();
  /// Sets the collect and request counts from a collect list (two redraws).
  void ApplyCollectList(const std::vector<InboxMessageInfo>& list);
  /// Empties the tree.
  void ClearTree();
  /// The node of a key, or nullptr.
  HintTreeNode* Node(int32_t key) const;

  /// Broadcasts "UpdateHintDot".
  static void UpdateDots();

  /// Writers by key on the current tree; ignored with a warning when there is no such node.
  static void SetSelfValue(int32_t key, int32_t value);
  static void AddSelfValue(int32_t key);
  static void MinusSelfValue(int32_t key);
  /// The value of a key's node on the current tree (0 when there is none).
  static int32_t ValueOf(int32_t key);

 private:
  static HintTreeNode* Writable(int32_t key);
};

/// A count badge bound to one node of the tree.
class HintDot : public engine::Component {
 public:
  int32_t _bindNodeID = HintNodeKey::KeyNone;
  /// The count label.
  engine::Handle<engine::ui::Text> _text;
  /// The badge's object, shown when the count is not 0.
  engine::Handle<engine::GameObject> _img;

  /// Binds to another node and redraws.
  void SetBindID(int32_t bindID);
  /// Redraws from the bound node.
  void UpdateUI();
  /// Bus reaction of "UpdateHintDot".
  void OnUpdateHintDot(const std::string&, const engine::Boxed&) { UpdateUI(); }
  /// Binds the bus reaction (once: a second call replaces the first binding).
  void AddListener();
  /// Unbinds it.
  void RemoveListener();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ScopedConnection updateHintDot_;  // "UpdateHintDot" while enabled
};
