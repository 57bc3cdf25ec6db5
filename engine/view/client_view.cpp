/*
 * Connects a run to its painter, window and input plan. Open builds what the options ask for and
 * connects the frame hook last, so a failed Open leaves no callback behind. OnFrameStart then runs
 * from that hook, and Close disconnects it before reporting the plan and saving the picture.
 */
#include "engine/view/client_view.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/view/painter.h"
#include "engine/view/window.h"
#include "engine/world.h"

namespace engine::view {

ClientView::ClientView(ViewOptions options, std::filesystem::path assetsRoot)
    : options_(std::move(options)), assets_(std::move(assetsRoot)) {}

// Defined here because Painter and Window are only declared in the header, and unique_ptr needs
// the complete types to delete them.
ClientView::~ClientView() = default;

bool ClientView::Open(World& world) {
  if (!options_.input.empty()) {
    std::string error;
    plan_ = InputPlan::FromFile(options_.input, &error);
    if (!plan_) {
      log::Error("[view] the input plan {} is refused: {}", options_.input, error);
      return false;
    }
    log::Info("[view] input plan {}: {} steps", options_.input, plan_->Steps().size());
  }
  // Made absolute first: a bare "shot.png" has an empty parent path, while its absolute form
  // yields the working directory.
  if (!options_.screenshot.empty()) {
    // Known before the run rather than after it: a screenshot into a folder that is not there.
    const std::filesystem::path folder = std::filesystem::absolute(options_.screenshot).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      log::Error("[view] the screenshot {} cannot be written: the folder {} does not exist", options_.screenshot,
                 folder.string());
      return false;
    }
  }
  const int width = std::max(1, SystemInfo::ScreenWidth()), height = std::max(1, SystemInfo::ScreenHeight());
  // A screenshot alone also needs the painter, but no window.
  if (options_.window || !options_.screenshot.empty()) {
    painter_ = std::make_unique<Painter>(width, height, assets_);
    if (!painter_->Ok()) {
      log::Error("[view] cannot draw: {}", painter_->Error());
      return false;
    }
  }
  if (options_.window) {
    window_ = std::make_unique<Window>(width, height, "varemo");
    if (!window_->Ok()) {
      log::Error("[view] {} (SDL_VIDEODRIVER=offscreen runs the window without a display)", window_->Error());
      return false;
    }
    log::Info("[view] window {}x{}", width, height);
  }
  // A window implies a painter, so testing these two covers it. With neither, the frames run
  // without a callback.
  if (painter_ || plan_) hook_ = world.ConnectHook(Phase::Input, [this] { OnFrameStart(); });
  return true;
}

void ClientView::OnFrameStart() {
  if (painter_) {
    painter_->Paint();
    if (window_) window_->Show(painter_->Surface());
  }
  // The painter_ pointer is set whenever window_ is. The flag stops pumping after the close, so
  // Quit is requested once.
  if (window_ && !closed_window_ &&
      !window_->Pump(painter_->Width(), painter_->Height(), SystemInfo::ScreenWidth(), SystemInfo::ScreenHeight())) {
    closed_window_ = true;
    log::Info("[view] the window was closed");
    if (Application* app = Application::Current()) app->Quit(0);
  }
  if (plan_ && !plan_->Done() && !plan_->Failed()) plan_->Advance(Time::unscaledTime);
}

// A plan cut short by the end of the run gives status 1 too, not just a failed one.
int ClientView::Close() {
  hook_.Reset();
  int status = 0;
  if (plan_ && !plan_->Done()) {
    if (!plan_->Failed())
      log::Warning("[view] the input plan ended the run unfinished: {} of {} steps ran", plan_->StepsRun(),
                   plan_->Steps().size());
    status = 1;
  }
  // Nothing is painted here, so the file holds the picture from the last OnFrameStart.
  if (!options_.screenshot.empty() && painter_) {
    std::string error;
    if (painter_->SavePng(options_.screenshot, &error)) {
      log::Info("[view] screenshot {}", options_.screenshot);
    } else {
      log::Error("[view] the screenshot {} cannot be written: {}", options_.screenshot, error);
      status = 1;
    }
  }
  window_.reset();
  return status;
}

}  // namespace engine::view
