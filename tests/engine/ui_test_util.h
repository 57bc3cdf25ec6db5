#pragma once
// Small builders for interface trees in engine tests: an application on a manual clock, a
// 1280 x 720 screen, an event system, canvases and rectangles.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/object.h"
#include "engine/system_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"

namespace uitest {

/// An application with an event system and a 1280 x 720 screen.
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::ui::Input::Reset();
    engine::ui::PointerInput::Clear();
    events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }
  void TearDown() override {
    // The world goes first, while a derived fixture's members (the vectors its listeners fill)
    // still exist: destroying the objects disables them, and a disabled input field ends its
    // edit and calls its listeners.
    app.Shutdown();
    engine::ui::PointerInput::Clear();
    engine::ui::Input::Reset();
    engine::SystemInfo::Reset();
  }

  /// A root canvas (overlay unless told) with the given sorting order.
  engine::GameObject* Canvas(const std::string& name, int order = 0,
                             engine::ui::RenderMode mode = engine::ui::RenderMode::ScreenSpaceOverlay) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform().EnsureRect();
    auto* c = o->AddComponent<engine::ui::Canvas>();
    c->sortingOrder = order;
    c->renderMode = mode;
    c->RefreshRoot();
    return o;
  }

  /// A centred rectangle under `parent` at `pos` (from the parent's centre) of `size`.
  engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, &parent->transform());
    engine::RectData& r = o->transform().Rect();
    r.sizeDelta = size;
    engine::ui::RectTransformUtility::SetAnchoredPosition(o->transform(), pos);
    return o;
  }

  /// Screen point of a canvas-centred position on a 1280 x 720 overlay canvas at scale 1.
  static engine::Vec2 Screen(engine::Vec2 fromCentre) { return {640 + fromCentre.x, 360 + fromCentre.y}; }

  engine::ManualClock clock;
  engine::Application app{&clock};
  engine::ui::EventSystem* events = nullptr;
};

}  // namespace uitest
