#pragma once
// The Jack theme's one-shot effects: the scatter-win animation and the scene effect of a win;
// each plays and continues the result chain 3 s later.
#include <functional>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/handle.h"
#include "slot/engine/components/process_components.h"

/// The scatter-win effect ("JackScatterWinGameProcessLayout").
class JackScatterWinGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The effect's animator.
  engine::Handle<engine::Animator> _animator;
  /// The trigger set on it.
  std::string _triggerID;

  void Init() override {}
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  void ReadFields(engine::Fields& fields) override;
};

/// The scene effect of a win ("JackWinGameProcessLayout"): broadcasts "SlotJackSceneEffect".
class JackWinGameProcessLayout : public ProcessLayoutComponent {
 public:
  void Init() override {}
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
};
