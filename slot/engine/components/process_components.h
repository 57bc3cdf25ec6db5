#pragma once
// The result chain in a slot scene: the scene component that owns the chain and serves it
// (delays as routines on itself, layouts instantiated from their templates under the two layout
// parents, the round's end as the flow trigger "SettlementFinish"), and the base of layout
// components, whose destruction runs the layout's destruction step.
#include <functional>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "slot/engine/process_layout.h"
#include "slot/engine/slot_process_manager.h"

/// Base of every layout component: a scene component that is a ProcessLayoutBase.
class ProcessLayoutComponent : public engine::Component, public ProcessLayoutBase {
 protected:
  /// Runs the layout's destruction step (OnProcessDestroy, mode pop); subclasses call the base.
  void OnDestroy() override;
};

/// The slot scene's result chain ("SlotProcessManager" in scene data).
class SlotProcessManagerComponent : public engine::Component, public ProcessChainHost {
 public:
  /// Parent of every layout but the high-pay one.
  engine::Handle<engine::GameObject> _root;
  /// Parent of the high-pay layout.
  engine::Handle<engine::GameObject> _innerCanvasItemRoot;
  /// The slot flow state machine that gets "SettlementFinish" (and loses "AutoSpin" when the
  /// interface's JudgeBet says a spin is no longer affordable; without an interface: affordable).
  engine::Handle<engine::Animator> flow;

  /// The chain; null before the component awakes.
  SlotProcessManager* Chain() const { return chain_.get(); }

  void ReadFields(engine::Fields& fields) override;
  void Delay(float seconds, std::function<void()> fn) override;
  ProcessLayoutBase* CreateLayout(const std::string& layoutTemplate, LayoutParent parent) override;
  void SettlementFinish() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<SlotProcessManager> chain_;
};

/// A plain presentation that stands for a feature until its theme layout exists: logs
/// "<title> Object Execute", finishes after `duration` seconds and, with `destroyOnFinish`,
/// destroys its object (popping its mode).
class TimedProcessLayout : public ProcessLayoutComponent {
 public:
  /// The name in the log lines ("FG", "BG", "HighPay").
  std::string title = "Process";
  /// Seconds the presentation takes.
  float duration = 1;
  /// Destroy the layout object when done (features); win displays stay for later results.
  bool destroyOnFinish = false;

  void ReadFields(engine::Fields& fields) override;
  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
};
