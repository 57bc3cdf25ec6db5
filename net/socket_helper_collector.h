#pragma once
// The one persistent component through which the rest of the client reaches the socket helpers.
// Its references come from the scene data; a reference the data leaves empty is filled with the
// first helper of that type on the collector's object or below it.
#include "engine/handle.h"
#include "engine/object.h"
#include "net/socket_helpers.h"

namespace net {

/// Holds the socket helpers (one reference per helper).
class SocketHelperCollector : public engine::Component {
 public:
  /// The collector, set when it is created.
  static inline engine::Handle<SocketHelperCollector> Instance;

  engine::Handle<SlotSocketHelper> SlotHelper;
  engine::Handle<MainGameSocketHelper> MainGameHelper;
  engine::Handle<LobbySocketHelper> LobbyHelper;
  engine::Handle<FreeCoinSocketHelper> FreeCointHelper;
  engine::Handle<ADSocketHelper> ADHelper;
  engine::Handle<PlayerSocketHelper> PlayerInfoHelper;
  engine::Handle<BrandSocketHelper> BrandHelper;
  engine::Handle<RankSocketHelper> RankHelper;
  engine::Handle<ShopSocketHelper> ShopHelper;
  engine::Handle<MailboxSocketHelper> MailboxHelper;
  engine::Handle<PushSocketHelper> PushHelper;

  /// Makes a persistent object named `name` with a collector and every helper on it (the
  /// activity helper included, which the collector does not reference). For code-built set-ups
  /// such as tests and tools; the game's own set-up comes from its template.
  static SocketHelperCollector* CreateWithAllHelpers(const std::string& name = "SocketHelperCollector");

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

}  // namespace net
