/*
 * Carries one flight from spawn to destruction. Start takes the record and launches Fly, which
 * sets bStartMove once the delay is over. From then on Update calls Move, and the first frame that
 * finds the object within triggerDis announces the arrival and calls Done instead of moving.
 */
#include "framework/ui/fly_object.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/smooth_damp.h"
#include "engine/time.h"
#include "engine/world.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

void FlyObject::ReadFields(engine::Fields& f) {
  f.Read("delayTime", delayTime);
  f.Read("smoothTime", smoothTime);
  f.Read("triggerDis", triggerDis);
}

std::shared_ptr<FlyCoinMsg> FlyObject::TakeSpawnData() {
  if (auto* spawn = GetComponent<TriggerSpawnData>()) {
    if (auto record = spawn->data.Shared<FlyCoinMsg>()) return record;
  }
  engine::log::Warning("[FlyObject] '{}' was spawned without a flight record; it flies an empty one", name());
  return std::make_shared<FlyCoinMsg>();
}

void FlyObject::Start() {
  data = TakeSpawnData();
  targetPos = data->Pos;
  disTotal = (transform().Position() - targetPos).Length();
  StartCoroutine(Fly());
}

engine::Routine FlyObject::Fly() {
  co_await engine::WaitForSeconds{delayTime};
  bStartMove = true;
}

void FlyObject::Update() {
  if (bStartMove) Move();
}

void FlyObject::Move() {
  const engine::Vec3 position = transform().Position();
  // The distance is taken before this frame's step and also drives the scale: with disTotal 100, d
  // = 50 gives 1.2 - 0.5 = 0.7.
  const float d = (position - targetPos).Length();
  if (d > triggerDis) {
    transform().SetPosition(engine::SmoothDamp(position, targetPos, velocity, smoothTime));
    // Shrinks from 1.2 toward 0.2 + triggerDis / disTotal on the way in.
    const float s = disTotal > 0 ? 1.2f - (disTotal - d) / disTotal : 1.2f;
    transform().localScale = {s, s, 1};
    return;
  }
  AnnounceArrival();
  Done();
}

void FlyObject::AnnounceArrival() {
  if (!data) data = std::make_shared<FlyCoinMsg>();
  // The record is changed before the broadcasts because the second one carries this same shared
  // object, so its listeners must already find the landing point in Pos.
  data->Pos = data->TargetPos;
  data->Pos.z = 0;
  TriggerManager::Broadcast(framework_events::kPlayGoldEffect, TriggerType::Trigger);
  TriggerManager::Broadcast(framework_events::kSpawnCoinTextMini, TriggerType::Trigger, "", engine::Boxed(data));
}

void FlyObject::Done() {
  // Clearing the flag keeps Update from calling Move, and so announcing, a second time.
  bStartMove = false;
  engine::World::Current().MarkDestroy(&gameObject());
}

void FlyObject::OnDisable() { bStartMove = false; }

void RegisterFlyObjectTypes() { engine::ComponentRegistry::Instance().Register<FlyObject>("FlyObject"); }
