/*
 * Ties the result chain to a scene object. The manager component creates the chain on waking and
 * serves as its host: it runs the chain's delays, instantiates its layouts and tells the flow when
 * a round is settled. The timed layout is a simple link of such a chain, which waits and then
 * calls the continuation it was given.
 */
#include "slot/engine/components/process_components.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_utility.h"

void ProcessLayoutComponent::OnDestroy() { OnLayoutDestroyed(); }

void SlotProcessManagerComponent::ReadFields(engine::Fields& fields) {
  fields.Read("_root", _root);
  fields.Read("_innerCanvasItemRoot", _innerCanvasItemRoot);
  fields.Read("flow", flow);
}

void SlotProcessManagerComponent::Awake() {
  machine = SlotUtility::CurrentMachine();
  // The chain gets a pointer to this component as its host, so it must not outlive it; OnDestroy
  // releases it.
  chain_ = std::make_unique<SlotProcessManager>(SlotUtility::CurrentSlotConfig(), this);
}

void SlotProcessManagerComponent::OnDestroy() { chain_.reset(); }

void SlotProcessManagerComponent::Delay(float seconds, std::function<void()> fn) {
  // The delay and action are passed as parameters so that they live in the coroutine's frame;
  // captures would be gone once this statement ends.
  StartCoroutine([](float wait, std::function<void()> action) -> engine::Routine {
    co_await engine::WaitForSeconds{wait};
    action();
  }(seconds, std::move(fn)));
}

ProcessLayoutBase* SlotProcessManagerComponent::CreateLayout(const std::string& layoutTemplate, LayoutParent parent) {
  engine::GameObject* under = parent == LayoutParent::InnerCanvasItemRoot ? _innerCanvasItemRoot.Get() : _root.Get();
  // A parent that is not set falls back to this component's own object, so the layout still has a
  // place in the scene.
  if (!under) under = &gameObject();
  engine::GameObject* object = engine::Instantiate(engine::TemplateRef(layoutTemplate), &under->transform(), false);
  if (!object) return nullptr;
  auto* layout = object->GetComponent<ProcessLayoutComponent>();
  if (!layout) {
    engine::log::Error("SlotProcessManager: template {} has no layout component", layoutTemplate);
    // The object was already instantiated, so it is removed again rather than left in the scene
    // without an owner. The caller gets null, as when the template gives no object.
    engine::Destroy(object);
    return nullptr;
  }
  return layout;
}

void SlotProcessManagerComponent::SettlementFinish() {
  engine::Animator* animator = flow.Get();
  // Automatic play is switched off before the trigger below is set, so the flow does not leave the
  // settlement with "AutoSpin" still on for a bet that is no longer affordable.
  if (SlotUtility::Hud && !SlotUtility::Hud->JudgeBet() && animator && animator->GetBool("AutoSpin"))
    animator->SetBool("AutoSpin", false);
  if (animator) animator->SetTrigger("SettlementFinish");
  // A round replayed after a feature ends while the flow already waits in its idle state, where
  // no reset state runs to free the interface: free it here, or the spin stays locked for good.
  if (animator && animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) {
    if (SlotUtility::Hud) SlotUtility::Hud->SettlementFishish();
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::AleardyCanSpin, TriggerType::Trigger);
  }
}

void TimedProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("title", title);
  fields.Read("duration", duration);
  fields.Read("destroyOnFinish", destroyOnFinish);
}

void TimedProcessLayout::Init() { engine::log::Info("<color=#CE0000>{} Object Init</color>", title); }

void TimedProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/, std::function<void()> onFinish) {
  engine::log::Info("<color=#CE0000>{} Object Execute</color>", title);
  StartCoroutine([](TimedProcessLayout* self, float wait, std::function<void()> done) -> engine::Routine {
    co_await engine::WaitForSeconds{wait};
    // The continuation runs while the layout still exists, and `self` is read after it, so the
    // continuation must not free the layout at once.
    if (done) done();
    if (self->destroyOnFinish) engine::Destroy(&self->gameObject());
  }(this, duration, std::move(onFinish)));
}

void TimedProcessLayout::OnProcessDestroy() {}
