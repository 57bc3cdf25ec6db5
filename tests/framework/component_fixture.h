#pragma once
// Common ground of the component-library tests: the framework fixture with the library's types
// registered, a 1280 x 720 screen with an event system, builders for canvases and rectangles,
// and the shared recorder of trigger-bus broadcasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/system_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/component_types.h"
#include "framework_fixture.h"
#include "support/bus_recorder.h"

namespace comptest {

using testsupport::BusRecorder;

/// One trigger record firing `id` as a Trigger with `parameter`.
inline GameTriggerData Record(const std::string& id, const std::string& parameter = {},
                              TriggerType type = TriggerType::Trigger) {
  GameTriggerData r;
  r.EventId = id;
  r.TriggerType = type;
  r.Parameter = parameter;
  return r;
}

class ComponentTest : public FrameworkTest {
 protected:
  ComponentTest() {
    RegisterComponentLibraryTypes();
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::ui::Input::Reset();
    engine::ui::PointerInput::Clear();
    events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }
  ~ComponentTest() override {
    engine::ui::PointerInput::Clear();
    engine::ui::Input::Reset();
    engine::SystemInfo::Reset();
  }

  /// A root overlay canvas.
  engine::GameObject* Canvas(const std::string& name = "Canvas") {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform().EnsureRect();
    o->AddComponent<engine::ui::Canvas>()->RefreshRoot();
    return o;
  }
  /// A centred rectangle under `parent` at `pos` (from the parent's centre) of `size`.
  engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    o->transform().Rect().sizeDelta = size;
    engine::ui::RectTransformUtility::SetAnchoredPosition(o->transform(), pos);
    return o;
  }
  /// A rectangle with an image that takes pointer hits.
  engine::GameObject* Hit(const std::string& name, engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = Rect(name, parent, pos, size);
    o->AddComponent<engine::ui::Image>();
    return o;
  }
  /// An object made inactive, for adding components before their awake runs.
  static engine::GameObject* Inactive(const std::string& name, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    o->SetActive(false);
    return o;
  }
  /// Screen point of a canvas-centred position on the 1280 x 720 overlay canvas.
  static engine::Vec2 Screen(engine::Vec2 fromCentre) { return {640 + fromCentre.x, 360 + fromCentre.y}; }
  /// Ticks `frames` frames of `seconds` each.
  void Frames(int frames, double seconds = 1.0 / 60.0) { app.RunFrames(frames, seconds); }

  engine::ui::EventSystem* events = nullptr;
};

}  // namespace comptest
