#pragma once
// The collect tab's counter of the mailbox and its collect-all button.
#include <cstdint>
#include <string>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

class UILobbyInbox;

/// The collect tab's counter and its collect-all button.
class UILobbyInboxCollectPanel : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _emptyObj, _existObj;
  engine::Handle<engine::ui::Button> _collectAllButton;
  /// The panel whose collect-all the button asks for.
  engine::Handle<UILobbyInbox> _inbox;
  int32_t _collectCount = 0;

  int32_t CollectCount() const { return _collectCount; }
  /// Stores max(value, 0); the empty marker shows at 0.
  void SetCollectCount(int32_t value);
  /// One row collected or one request answered: "UIInbox_OnItemCollect".
  static void CollectSingleItem();
  /// The bus handler: the counter goes down by one.
  void OnCollect(const std::string&, const engine::Boxed&) { SetCollectCount(_collectCount - 1); }
  /// The button: asks the panel to collect every shown row (the counter goes to 0 when the server
  /// accepted and the coins have flown).
  void CollectAll();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection _onCollect;
};
