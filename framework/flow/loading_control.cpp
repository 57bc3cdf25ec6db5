/*
 * A request runs as a chain: ChangeGameScene clears IsDone and waits for the downloads,
 * OnCompleted starts LoadAsyncScene, and that ends in Finish, which runs after a failed load as
 * well. Progress travels to LoadingScreen as bus events, so the two components hold no pointers to
 * each other. IsDone links the chain to the static relay, where CheckSceneLoadingStatus queues
 * replies while the flag is false and ReleaseHeld empties the queue once a waiting routine sees it
 * true.
 */
#include "framework/flow/loading_control.h"

#include <cmath>

#include "engine/audio/audio_engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_loader.h"
#include "engine/ui/sprite.h"
#include "framework/assets/assets_manager.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/localisation/localised_components.h"
#include "framework/ui/stackable_ui.h"

namespace {

void Send(std::string_view id, TriggerType type, const std::string& text = {}, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, type, text, o);
}

void Progress(const engine::Boxed& value) {
  Send(framework_events::kLoadingScreenProgessUpdate, TriggerType::Trigger, {}, value);
}

// Gives null without a warning for an index outside the list or an empty entry, and warns only
// when a given name is not found. ShowLoadingPage hands the result to SetSprite, null included.
std::shared_ptr<const engine::ui::Sprite> SpriteAt(const std::vector<std::string>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size()) || list[index].empty()) return nullptr;
  auto sprite = engine::ui::SpriteAtlasLibrary::FindSprite(list[index]);
  if (!sprite) engine::log::Warning("[LoadingScreen] sprite \"{}\" not found", list[index]);
  return sprite;
}

}  // namespace

// ---- LoadingControl --------------------------------------------------------------------

void LoadingControl::Awake() {
  changeGameScene_ = TriggerManager::Connect(framework_events::kChangeGameScene,
                                             TriggerCallBack::Bind(this, &LoadingControl::ChangeGameScene), {});
}

bool LoadingControl::Mobile() { return AudioFocusUtil::Instance() != nullptr && AudioFocusUtil::Is_Mobile(); }

void LoadingControl::ChangeGameScene(const std::string& s, const engine::Boxed& o) {
  engine::log::Info(">>> ChangeGameScene()");
  // Cleared before anything is broadcast, so that a reply relayed from here on is held instead of
  // going out in the middle of the change.
  IsDone = false;
  Send(framework_events::kDestoryMsg, TriggerType::Trigger, "Spawn_Idle_Wait");
  Send(framework_events::kShowLoadingScreen, TriggerType::Trigger);
  Progress(engine::Boxed(static_cast<int32_t>(0)));
  // Set anew for each request, so a false sent with an earlier change does not carry over; an
  // object that fails to convert also leaves it true.
  autoClose = true;
  if (PausedSound && Mobile()) {
    engine::log::Info(">>> 音效暫停播放");
    engine::audio::AudioEngine::MixerSuspend();
  }
  if (o.HasValue()) {
    try {
      autoClose = engine::ToBool(o);
    } catch (const engine::ConversionError& e) {
      engine::log::Warning("[LoadingControl] \"ChangeGameScene\" object is not a flag ({}); the screen closes itself",
                           e.what());
    }
  }
  seneName = s;
  engine::Handle<LoadingControl> self(this);
  AssetsManager::CheckDownLoad(this, [self] {
    if (auto* c = self.Get()) c->OnCompleted();
  });
}

void LoadingControl::OnCompleted() {
  engine::log::Info(">>> Start LoadAsyncScene()");
  StartCoroutine(LoadAsyncScene(seneName));
}

engine::Routine LoadingControl::LoadAsyncScene(std::string sceneName) {
  StackableUISystem::ClearPreload();     // a single-mode load removes every panel scene
  Language::KeepTextsForNextInstance();  // and the language service, which comes back with its scene
  auto op = AssetsManager::Packages().LoadSceneAsync(sceneName, engine::LoadSceneMode::Single,
                                                     /*activateOnLoad=*/false, 100);
  if (Language* language = Language::Instance()) {
    Send(framework_events::kShowLoadingFileName, TriggerType::Trigger, language->GetText("{text_loading}{text_scene}"));
    co_await engine::EndOfFrame{};
  }
  while (!op->IsDone()) {
    Progress(engine::Boxed(op->Progress()));
    co_await engine::EndOfFrame{};
  }
  if (op->Succeeded()) {
    Progress(engine::Boxed(static_cast<int32_t>(1)));
    co_await engine::EndOfFrame{};
    auto activation = op->ActivateAsync();
    co_await activation;
    // Becomes true only once the new scene is active, not when its data is loaded, because the
    // relay releases held replies on this flag.
    IsDone = activation->Succeeded();
    if (!IsDone) engine::log::Info(">>> 場景加載失敗");
  } else {
    IsDone = false;
    engine::log::Info(">>> 場景加載失敗");
  }
  co_await Finish(sceneName == "F4_Game" || sceneName == "F3_Game");
}

engine::Routine LoadingControl::LoadAsyncScene_Local(std::string sceneName) {
  Language::KeepTextsForNextInstance();
  auto op = engine::SceneLoader::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
  op->allowSceneActivation = false;
  if (Language* language = Language::Instance()) {
    Send(framework_events::kShowLoadingFileName, TriggerType::Trigger, language->GetText("{text_loading}{text_scene}"));
    co_await engine::EndOfFrame{};
  }
  while (!op->IsDone()) {
    // Below 0.9 the value is passed on as it is, 0.45 as 0.45; from 0.9 on the bar is sent to 1
    // and the activation is let go. The loop then repeats the 1 each frame until the operation is
    // done.
    if (op->Progress() < 0.9f) {
      Progress(engine::Boxed(op->Progress()));
    } else {
      Progress(engine::Boxed(static_cast<int32_t>(1)));
      IsDone = true;
      op->allowSceneActivation = true;
    }
    co_await engine::EndOfFrame{};
  }
  if (!op->Succeeded()) {
    // Takes back the flag, which the loop may have raised before the outcome was known.
    IsDone = false;
    engine::log::Info(">>> 場景加載失敗");
  }
  co_await Finish(sceneName == "Game");
}

engine::Routine LoadingControl::Finish(bool playFill) {
  // With autoClose false there is neither a wait nor an UnTrigger, so hiding the screen is left to
  // others.
  if (autoClose) {
    // LoadingCount goes from 0 to 1 on the first fill, so later changes take the other branch. The
    // fill runs about a hundred steps of 0.01, roughly a second, plus 0.3 s; the other branch
    // waits a flat 2 s.
    if (playFill && LoadingCount < 1.f) {
      LoadingCount += 1.f;
      for (float p = 0.f; p < 1.f; p += 0.01f) {
        Progress(engine::Boxed(p));
        co_await engine::WaitForSeconds{0.01f};
      }
      co_await engine::WaitForSeconds{0.3f};
    } else {
      co_await engine::WaitForSeconds{2.f};
    }
    Send(framework_events::kShowLoadingScreen, TriggerType::UnTrigger);
  }
  if (Mobile()) {
    engine::log::Info(">>> 音效繼續播放");
    engine::audio::AudioEngine::MixerResume();
  }
}

std::deque<LoadingControl::HeldReply>& LoadingControl::Held() {
  static std::deque<HeldReply> held;
  return held;
}

std::size_t LoadingControl::HeldReplies() { return Held().size(); }

// A relay routine still waiting finds its entry gone at its next test and ends without
// broadcasting.
void LoadingControl::ResetForTests() {
  Held().clear();
  IsDone = false;
}

void LoadingControl::ReleaseHeld() {
  auto& held = Held();
  while (!held.empty()) {
    // Taken off the queue before the broadcast, because a handler may run relay code that empties
    // or extends the queue in the meantime.
    HeldReply reply = std::move(held.front());
    held.pop_front();
    // A reply whose relay routine died (its host went away) is dropped, as it would have been.
    if (reply.waiter.expired()) continue;
    TriggerManager::Broadcast(reply.eventID, TriggerType::Trigger, reply.parameter);
  }
}

engine::Routine LoadingControl::CheckSceneLoadingStatus(std::string eventID, std::string parameter) {
  // The queue must be empty as well: with older replies still held, a direct broadcast would
  // overtake them. Such a reply is queued instead, and the first pass of the loop below sends the
  // whole queue.
  if (IsDone && Held().empty()) {
    TriggerManager::Broadcast(eventID, TriggerType::Trigger, parameter);
    co_return;
  }
  // Lives as long as this routine: the held entry is dropped if the routine dies first.
  auto waiter = std::make_shared<char>(0);
  Held().push_back(HeldReply{std::move(eventID), std::move(parameter), waiter});
  const std::weak_ptr<const void> mine = waiter;
  // When owner_before is false in both directions, the two pointers share one control block. That
  // singles out this routine's own entry, even among entries that have expired.
  auto stillHeld = [&mine] {
    for (const auto& h : Held())
      if (!h.waiter.owner_before(mine) && !mine.owner_before(h.waiter)) return true;
    return false;
  };
  // The first routine to wake with the flag set sends for all. Say A and B are held at 0 s and 0.4
  // s and the flag is set at 0.5 s: A wakes at 1.0 s and sends A, then B; B wakes at 1.4 s, finds
  // its entry gone and ends.
  while (stillHeld()) {
    if (IsDone) {
      ReleaseHeld();  // older replies first, then this one
      co_return;
    }
    co_await engine::WaitForSeconds{1.0f};
  }
}

void LoadingControl::ReadFields(engine::Fields& fields) {
  fields.Read("PausedSound", PausedSound);
  fields.Read("autoClose", autoClose);
}

// ---- LoadingScreen ---------------------------------------------------------------------

void LoadingScreen::Awake() {
  connections_.push_back(TriggerManager::Connect(framework_events::kShowLoadingPage,
                                                 TriggerCallBack::Bind(this, &LoadingScreen::ShowLoadingPage), {}));
  connections_.push_back(
      TriggerManager::Connect(framework_events::kLoadingScreenProgessUpdate,
                              TriggerCallBack::Bind(this, &LoadingScreen::LoadingScreenProgessUpdate), {}));
  connections_.push_back(TriggerManager::Connect(framework_events::kSetFileName,
                                                 TriggerCallBack::Bind(this, &LoadingScreen::SetFileName), {}));
}

void LoadingScreen::ShowLoadingPage(const std::string& s, const engine::Boxed&) {
  int hall = 0;
  try {
    hall = engine::ToInt32(engine::Boxed(s));
  } catch (const engine::ConversionError&) {
    engine::log::Warning("[LoadingScreen] \"ShowLoadingPage\" needs a hall number, got \"{}\"", s);
    return;
  }
  // Text "3" gives index 2, so the third background and variant 1. Text "0" gives -1: background,
  // frame and title stay as they were, while the bar and cursor sprites are still set, with
  // variant 0.
  pavilion_id = hall - 1;
  const bool known = pavilion_id >= 0;
  if (!known) engine::log::Warning("[LoadingScreen] no hall {}", hall);
  if (!BGSprite.empty() && known) {
    if (auto* bg = BG.Get()) {
      bg->SetSprite(SpriteAt(BGSprite, pavilion_id));
      bg->gameObject().SetActive(true);
    }
    if (auto* frame = ProgressFrame.Get()) frame->SetSprite(SpriteAt(ProgressFrameType, pavilion_id));
  }
  if (auto* title = Title.Get(); title && known) {
    title->ImageID = pavilion_id < static_cast<int>(TitleID.size()) ? TitleID[pavilion_id] : std::string();
    title->SetSprite();
    title->gameObject().SetActive(true);
  }
  if (AdEnable) {
    if (auto* ad = AD.Get(); ad && !AdID.empty()) {
      ad->ImageID = AdID[engine::Random::Range(0, static_cast<int32_t>(AdID.size()))];
      ad->SetSprite();
      ad->gameObject().SetActive(true);
    }
  }
  const int variant = pavilion_id < 2 ? 0 : 1;
  if (auto* bar = Progress.Get()) {
    if (auto* fill = bar->fillRect.Get())
      if (auto* image = fill->GetComponent<engine::ui::Image>()) image->SetSprite(SpriteAt(ProgressType, variant));
  }
  if (auto* cursor = ProgressCursor.Get())
    if (auto* image = cursor->GetComponent<engine::ui::Image>()) image->SetSprite(SpriteAt(CursorType, variant));
}

void LoadingScreen::LoadingScreenProgessUpdate(const std::string&, const engine::Boxed& o) {
  float x = 0.f;
  try {
    x = engine::ToFloat(o);
  } catch (const engine::ConversionError& e) {
    engine::log::Warning("[LoadingScreen] progress is not a number: {}", e.what());
    return;
  }
  // The value is not clamped here: 0.256 is handed to the bar as 0.256 and shown as "25.6%".
  if (auto* bar = Progress.Get()) bar->SetValue(x);
  if (auto* text = ProgressText.Get()) text->SetText(fmt::format("{:.1f}%", x * 100.f));
}

void LoadingScreen::SetFileName(const std::string& s, const engine::Boxed&) {
  if (auto* label = ProgressFileName.Get()) label->SetText(s);
}

void LoadingScreen::ReadFields(engine::Fields& fields) {
  fields.Read("BG", BG);
  fields.Read("AD", AD);
  fields.Read("Title", Title);
  fields.Read("Progress", Progress);
  fields.Read("ProgressFrame", ProgressFrame);
  fields.Read("ProgressCursor", ProgressCursor);
  fields.Read("ProgressText", ProgressText);
  fields.Read("ProgressFileName", ProgressFileName);
  fields.Read("BGSprite", BGSprite);
  fields.Read("TitleID", TitleID);
  fields.Read("ProgressType", ProgressType);
  fields.Read("ProgressFrameType", ProgressFrameType);
  fields.Read("CursorType", CursorType);
  fields.Read("AdID", AdID);
  fields.Read("AdEnable", AdEnable);
}
