/*
 * Gives the connection layer one access point to the framework's services. Calls go through
 * Framework(), which picks a replacement set through the seam or else a shared direct
 * implementation that forwards to the pop-up, game flow, badge, scene and language code. The
 * direct implementation holds no state of its own, so one instance serves every caller.
 */
#include "net/seams.h"

#include "engine/world.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "framework/ui/hint_node.h"
#include "framework/utility/seam.h"

namespace net {

namespace {

// The framework's services, called directly.
class DirectFrameworkServices final : public FrameworkServices {
 public:
  void OpenPopUp(const std::string& infoTextID, const std::string& buttonTextID, bool isButtonOn,
                 std::function<void()> actOnPress) override {
    PopUpPanel::OpenPanel(infoTextID, buttonTextID, isButtonOn, std::move(actOnPress));
  }
  void GoBackLogo(const std::string& reason, EnterLobbyState state) override {
    Zolv::Varemo::GameFlow::GameFlow::GoBackLogo(reason, state);
  }
  bool IsInLobby() override { return Zolv::Varemo::GameFlow::LobbyState::IsInLobby; }
  void AddHintNodeValue(int key) override { HintNodeSystem::AddSelfValue(key); }
  void LoadSlotScene() override {
    SceneProgressComponentHelper* loader = nullptr;
    engine::World::Current().ForEachObject([&](engine::GameObject& object) {
      // The null test keeps the first loader met; objects visited after it no longer change the
      // choice.
      if (loader == nullptr) loader = object.GetComponent<SceneProgressComponentHelper>();
    });
    // The lobby's game launch loads the slot scene itself: a scene without such a loader is the
    // usual case, and nothing is to be done.
    if (loader != nullptr) loader->LoadScene();
  }
  std::string CurrentLanguage() override {
    // Without a language service the default code is returned, so callers get a usable language
    // even before localisation exists.
    if (Language* language = Language::Instance()) return language->GetCurrentLang();
    return std::string(Language::DefaultLanguage);
  }
};

}  // namespace

// The seam is asked on every call, so a replacement takes effect from the next call on, even after
// the direct object has been built. A caller that stores the returned reference would keep using
// the old object; call this afresh instead.
FrameworkServices& Framework() {
  if (FrameworkServices* set = seam::Get<FrameworkServices>()) return *set;
  static DirectFrameworkServices direct;
  return direct;
}

}  // namespace net
