/*
 * Gathers references to the socket helpers in one persistent component. ReadFields takes the
 * references from scene data, then Awake publishes the collector as Instance and searches its
 * object for those still empty. CreateWithAllHelpers builds the same arrangement in code and
 * relies on that search, since it sets no field itself. A new helper that should be reachable here
 * needs a field, a line in ReadFields, a line in Awake and a line in CreateWithAllHelpers.
 */
#include "net/socket_helper_collector.h"

#include "engine/fields.h"

namespace net {
namespace {

// Only an empty reference is searched for, so a helper chosen in the scene data wins over another
// of the same type on the object.
template <class T>
void FillFromObject(engine::Handle<T>& field, const engine::GameObject& object) {
  if (!field) field = object.GetComponentInChildren<T>(true);
}

}  // namespace

void SocketHelperCollector::ReadFields(engine::Fields& fields) {
  fields.Read("SlotHelper", SlotHelper);
  fields.Read("MainGameHelper", MainGameHelper);
  fields.Read("LobbyHelper", LobbyHelper);
  // The data key is spelled exactly like the field; changing either spelling alone would leave the
  // string and the field out of step.
  fields.Read("FreeCointHelper", FreeCointHelper);
  fields.Read("ADHelper", ADHelper);
  fields.Read("PlayerInfoHelper", PlayerInfoHelper);
  fields.Read("BrandHelper", BrandHelper);
  fields.Read("RankHelper", RankHelper);
  fields.Read("ShopHelper", ShopHelper);
  fields.Read("MailboxHelper", MailboxHelper);
  fields.Read("PushHelper", PushHelper);
}

void SocketHelperCollector::Awake() {
  // Assigned without a check, so if a second collector wakes, it replaces the first as Instance.
  Instance = this;
  engine::DontDestroyOnLoad(&gameObject());
  const engine::GameObject& object = gameObject();
  FillFromObject(SlotHelper, object);
  FillFromObject(MainGameHelper, object);
  FillFromObject(LobbyHelper, object);
  FillFromObject(FreeCointHelper, object);
  FillFromObject(ADHelper, object);
  FillFromObject(PlayerInfoHelper, object);
  FillFromObject(BrandHelper, object);
  FillFromObject(RankHelper, object);
  FillFromObject(ShopHelper, object);
  FillFromObject(MailboxHelper, object);
  FillFromObject(PushHelper, object);
}

SocketHelperCollector* SocketHelperCollector::CreateWithAllHelpers(const std::string& name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->AddComponent<SlotSocketHelper>();
  object->AddComponent<MainGameSocketHelper>();
  object->AddComponent<LobbySocketHelper>();
  object->AddComponent<FreeCoinSocketHelper>();
  object->AddComponent<ADSocketHelper>();
  object->AddComponent<PlayerSocketHelper>();
  object->AddComponent<BrandSocketHelper>();
  object->AddComponent<RankSocketHelper>();
  object->AddComponent<ShopSocketHelper>();
  object->AddComponent<MailboxSocketHelper>();
  object->AddComponent<PushSocketHelper>();
  object->AddComponent<ActivitySocketHelper>();
  // The collector goes on last, so the helpers are already on the object when its Awake looks for
  // them, even if that runs inside AddComponent.
  return object->AddComponent<SocketHelperCollector>();
}

}  // namespace net
