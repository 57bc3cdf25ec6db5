#pragma once
// The framework fixture plus what the interface services need: their types registered, a
// 1280 x 720 screen, an event system, empty in-memory preferences, a fresh audio engine, and
// every process-wide hook and cache of the services put back.
#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs.h"
#include "engine/system_info.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/sprite.h"
#include "fake_links.h"
#include "framework/audio/audio_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/localisation/language.h"
#include "framework/localisation/localised_components.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "framework/ui/ui_service_types.h"
#include "framework_fixture.h"

class UiServicesTest : public FrameworkTest {
 protected:
  UiServicesTest() {
    RegisterInterfaceServiceTypes();
    Reset();
    engine::SystemInfo::SetScreenSize(1280, 720);
    events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }
  ~UiServicesTest() override {
    Reset();
    engine::SystemInfo::Reset();
  }

  static void Reset() {
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::DeleteAll();
    engine::audio::AudioEngine::Reset();
    engine::audio::AudioSource::ClearHistory();
    engine::ui::Input::Reset();
    engine::ui::PointerInput::Clear();
    engine::ui::SpriteAtlasLibrary::Clear();
    LanguageServices::Instance() = LanguageServices{};
    StackableUISystem::ClearPreload();
    HintNodeSystem::Instance.reset();
    Zolv::Varemo::GameFlow::LobbyState::IsInLobby = false;
    seam::Set<InboxSource>(nullptr);
    seam::Set<PanelScenes>(nullptr);
    seam::Set<Zolv::Varemo::GameFlow::LobbyConnection>(nullptr);
    Language::_downloadedGameKeys = {};
    AudioFocusUtil::is_get_promise = false;
  }

  /// Runs frames until `done` holds (at most `frames`).
  template <class F>
  bool TickUntil(F done, int frames = 10) {
    for (int i = 0; i < frames && !done(); ++i) app.Tick();
    return done();
  }

  engine::ui::EventSystem* events = nullptr;
};
