#pragma once
// The event IDs that code names by field rather than by literal, grouped by the feature that
// fires or binds them. A value is the exact text that travels on the bus; a few differ from
// their field names (and one ends in a blank), so scene data always carries the values.
#include <string>
#include <string_view>

/// Catalogue of trigger-bus and typed-bus event IDs.
struct TriggerIDCollection {
  /// Lobby interface events.
  struct LobbyUI {
    static constexpr std::string_view FlyingCoinStart = "LobbyUI_FlyingCoinStart";
    static constexpr std::string_view FlyingCoinFinish = "LobbyUI_FlyingCoinFinish";
    static constexpr std::string_view LevelUpUIFinish = "LobbyUI_LevelUpUIFinish";
    static constexpr std::string_view WheelStart = "LobbyUI_WheelStart";
    static constexpr std::string_view WheelFinish = "LobbyUI_WheelFinish";
    static constexpr std::string_view UpdateUIPlayerInfo = "UpdateUIPlayerInfo";
    static constexpr std::string_view UpdateUIPlayerInfoByLocalData = "UpdateUIPlayerInfoByLocalData";
    static constexpr std::string_view OpenMask = "OpenMask";
    static constexpr std::string_view ChargeSuccess = "ChargeSuccess";
    static constexpr std::string_view OnStartGame = "OnStartGame";
  };

  /// Mailbox, friends and gifts.
  struct UIInbox {
    static constexpr std::string_view OnItemCollect = "UIInbox_OnItemCollect";
    static constexpr std::string_view OnGiftPanelOpen = "GiftPanelOpen";
    static constexpr std::string_view SendGiftInfo = "SendGiftInfo";
    static constexpr std::string_view OnSearchIDPanelOpen = "OnSearchIDPanelOpen";
    static constexpr std::string_view OnGiftSendSuccess = "OnGiftSendSuccess";
  };

  /// Rankings.
  struct UIRankObject {
    /// Note the trailing blank: it is part of the ID.
    static constexpr std::string_view OpenLobbyRankPanel = "OpenLobbyRankPanel ";
  };

  /// Scene changes.
  struct SceneControl {
    static constexpr std::string_view ChangeScene = "ChangeScene";
    static constexpr std::string_view LoadAdditive = "LoadAdditive";
  };

  /// Content-package checks and downloads.
  struct AssetsControl {
    static constexpr std::string_view CheckAssetSize = "CheckAssetSize";
    static constexpr std::string_view AddDownloadKey = "AddDownloadKey";
  };

  /// The slot game manager.
  struct SlotGameManager {
    static constexpr std::string_view ClickSpin = "ClickSpin";
    static constexpr std::string_view StopSpin = "StopSpin";
    static constexpr std::string_view FreeGameFinish = "FreeGameFinish";
    static constexpr std::string_view BonusGameFinish = "BonusGameFinish";
    static constexpr std::string_view UpdateTotalWin = "UpdateTotalWin";
    static constexpr std::string_view UpdateTotalWinForFG = "UpdateTotalWinForFG";
    static constexpr std::string_view UpdateTotalWinForBG = "UpdateTotalWinForBG";
    static constexpr std::string_view UpdaetJpInfo = "UpdaetJpInfo";
    static constexpr std::string_view ResetTotalWinForFG = "ResetTotalWinForFG";
    static constexpr std::string_view ResetTotalWinForBG = "ResetTotalWinForBG";
    static constexpr std::string_view SetDemoFreeGame = "SetDemoFreeGame";
    static constexpr std::string_view SetSlotConfig = "SetSlotConfig";
    static constexpr std::string_view SetMainGameWheels = "SetMainGameWheels";
    static constexpr std::string_view SetDemoWhells = "SetDemoWhells";
    static constexpr std::string_view UpdateTopUI = "UpdateTopUI";
  };

  /// The slot interface.
  struct SlotGameUI {
    static constexpr std::string_view AleardyCanSpin = "AleardyCanSpin";
    static constexpr std::string_view CollectCoin = "CollectCoin";
    static constexpr std::string_view CollectMoveUIUpper = "CollectUIMoveToUpper";
    static constexpr std::string_view CollectMoveUIDown = "CollectUIMoveToDown";
    static constexpr std::string_view SetAutoNumber = "SetAutoNumber";
    static constexpr std::string_view SetGameLevel = "SetGameLevel";
    static constexpr std::string_view ShowAwardIcon = "ShowAwardIcon";
    static constexpr std::string_view UpdateJpScore = "UpdateJpScore";
    static constexpr std::string_view UpdateTotalWinUI = "UpdateTotalWinUI";
    static constexpr std::string_view SetTopUIState = "SetTopUIState";
  };

  /// Free and bonus games.
  struct SlotGameFreeGame {
    static constexpr std::string_view AutoFreeSpin = "AutoFreeSpin";
    static constexpr std::string_view AutoBonusSpin = "AutoBonusSpin";
    static constexpr std::string_view FinalHighPayFinish = "FinalHighPayFinish";
    static constexpr std::string_view BounsGameOver = "BounsGameOver";
    static constexpr std::string_view BounsGameUpStair = "BounsGameUpStair";
    static constexpr std::string_view BounsGameGetMoney = "BounsGameGetMoney";
    static constexpr std::string_view BounsGameGetAllBonus = "BounsGameGetAllBonus";
    static constexpr std::string_view ReCallFreeSpin = "ReCallFreeSpin";
    static constexpr std::string_view SetFreeGameWheels = "SetFreeGameWheels";
  };

  /// The reels.
  struct SlotReelController {
    static constexpr std::string_view ResetReel = "ResetReel";
    static constexpr std::string_view DisableLittleIcon = "DisableLittleIcon";
    static constexpr std::string_view CollectData = "CollectData";
    static constexpr std::string_view SetSpinType = "SetSpinType";
    static constexpr std::string_view ShowResult = "ShowResult";
    static constexpr std::string_view ShowMultiWild = "ShowMultiWild";
    static constexpr std::string_view ZeusLightning = "ZeusLightning";
    static constexpr std::string_view OnPinning = "OnPinning";
    static constexpr std::string_view SetPiningList = "SetPiningList";
  };

  /// Sound cues.
  struct SlotGameSoundID {
    static constexpr std::string_view Slot001_012 = "slot001_012";
    static constexpr std::string_view Slot001_014 = "slot001_014";
    static constexpr std::string_view Slot001_015 = "slot001_015";
    static constexpr std::string_view Slot001_016 = "slot001_016";
    static constexpr std::string_view Slot001_017 = "slot001_017";
    static constexpr std::string_view Slot001_018 = "slot001_018";
    static constexpr std::string_view Slot001_045 = "slot001_045";
    static constexpr std::string_view Slot001_046 = "slot001_046";
    static constexpr std::string_view Slot002_005 = "slot002_005";
    static constexpr std::string_view Slot009_001 = "slot009_001";
    static constexpr std::string_view Slot009_007 = "slot009_007";
    static constexpr std::string_view Slot009_009 = "slot009_009";
    static constexpr std::string_view CollectSFX = "CollectSFX";
    static constexpr std::string_view AwardSFX = "AwardSFX";
    static constexpr std::string_view AwardLineSFX = "AwardLineSFX";
    static constexpr std::string_view NormalGameWin = "NormalGameWin";
    static constexpr std::string_view AnyGameWin = "AnyGameWin";
    static constexpr std::string_view BonusGameWin = "BonusGameWin";
    static constexpr std::string_view FreeGameWin = "FreeGameWin";
    static constexpr std::string_view JacketPotWin = "JacketPotWin";
    static constexpr std::string_view ScatterWin = "ScatterWin";
  };

  /// Localisation and message boxes.
  struct Language {
    static constexpr std::string_view ChangeLanguage = "ChangeLanguage";
    static constexpr std::string_view TriggerToSetLanguageLogo = "TriggerToSetLanguageLogo";
    static constexpr std::string_view ShowMsg = "ShowMsg";
    static constexpr std::string_view SetLanguageLogo = "SetLanguageLogo";
    static constexpr std::string_view BuildLobbyLanguage = "BuildLobbyLanguage";
  };

  /// One slot theme's events.
  struct SlotJTW {
    static constexpr std::string_view FGLineGroupResetPosition = "JTWFGLineGroupResetPosition";
    static constexpr std::string_view FGHitGameEnd = "JTWFGHitGameOver";
    static constexpr std::string_view GukoExtend = "JTWGukoExtend";
    static constexpr std::string_view GukoShorten = "JTWGukoShorten";
    static constexpr std::string_view RefreshLine = "JTWFreeGameProcessLayout_Trigger";
  };

  /// Keys of the typed message bus used by the symbol slideshow.
  struct SlideshowDisplay {
    static constexpr std::string_view DisPlay = "SlideshowDisplay";
    static constexpr std::string_view OnSelectLevel = "SD_SelectLevel";
  };

  /// Key of the typed message bus: the lobby profile panel's redraw.
  struct UILobbyMain {
    static constexpr std::string_view UpdateMainUI = "UILM_UpdateUI";
  };

  /// The badge tree.
  struct HintDot {
    static constexpr std::string_view UpdateHintDot = "UpdateHintDot";
  };

  /// The lobby marquee.
  struct UIScrollMsg {
    static constexpr std::string_view AddMessage = "UISM_AddMessage";
  };

  /// Every ID above, for the scene-load check.
  static constexpr std::string_view kAll[] = {
      LobbyUI::FlyingCoinStart,
      LobbyUI::FlyingCoinFinish,
      LobbyUI::LevelUpUIFinish,
      LobbyUI::WheelStart,
      LobbyUI::WheelFinish,
      LobbyUI::UpdateUIPlayerInfo,
      LobbyUI::UpdateUIPlayerInfoByLocalData,
      LobbyUI::OpenMask,
      LobbyUI::ChargeSuccess,
      LobbyUI::OnStartGame,
      UIInbox::OnItemCollect,
      UIInbox::OnGiftPanelOpen,
      UIInbox::SendGiftInfo,
      UIInbox::OnSearchIDPanelOpen,
      UIInbox::OnGiftSendSuccess,
      UIRankObject::OpenLobbyRankPanel,
      SceneControl::ChangeScene,
      SceneControl::LoadAdditive,
      AssetsControl::CheckAssetSize,
      AssetsControl::AddDownloadKey,
      SlotGameManager::ClickSpin,
      SlotGameManager::StopSpin,
      SlotGameManager::FreeGameFinish,
      SlotGameManager::BonusGameFinish,
      SlotGameManager::UpdateTotalWin,
      SlotGameManager::UpdateTotalWinForFG,
      SlotGameManager::UpdateTotalWinForBG,
      SlotGameManager::UpdaetJpInfo,
      SlotGameManager::ResetTotalWinForFG,
      SlotGameManager::ResetTotalWinForBG,
      SlotGameManager::SetDemoFreeGame,
      SlotGameManager::SetSlotConfig,
      SlotGameManager::SetMainGameWheels,
      SlotGameManager::SetDemoWhells,
      SlotGameManager::UpdateTopUI,
      SlotGameUI::AleardyCanSpin,
      SlotGameUI::CollectCoin,
      SlotGameUI::CollectMoveUIUpper,
      SlotGameUI::CollectMoveUIDown,
      SlotGameUI::SetAutoNumber,
      SlotGameUI::SetGameLevel,
      SlotGameUI::ShowAwardIcon,
      SlotGameUI::UpdateJpScore,
      SlotGameUI::UpdateTotalWinUI,
      SlotGameUI::SetTopUIState,
      SlotGameFreeGame::AutoFreeSpin,
      SlotGameFreeGame::AutoBonusSpin,
      SlotGameFreeGame::FinalHighPayFinish,
      SlotGameFreeGame::BounsGameOver,
      SlotGameFreeGame::BounsGameUpStair,
      SlotGameFreeGame::BounsGameGetMoney,
      SlotGameFreeGame::BounsGameGetAllBonus,
      SlotGameFreeGame::ReCallFreeSpin,
      SlotGameFreeGame::SetFreeGameWheels,
      SlotReelController::ResetReel,
      SlotReelController::DisableLittleIcon,
      SlotReelController::CollectData,
      SlotReelController::SetSpinType,
      SlotReelController::ShowResult,
      SlotReelController::ShowMultiWild,
      SlotReelController::ZeusLightning,
      SlotReelController::OnPinning,
      SlotReelController::SetPiningList,
      SlotGameSoundID::Slot001_012,
      SlotGameSoundID::Slot001_014,
      SlotGameSoundID::Slot001_015,
      SlotGameSoundID::Slot001_016,
      SlotGameSoundID::Slot001_017,
      SlotGameSoundID::Slot001_018,
      SlotGameSoundID::Slot001_045,
      SlotGameSoundID::Slot001_046,
      SlotGameSoundID::Slot002_005,
      SlotGameSoundID::Slot009_001,
      SlotGameSoundID::Slot009_007,
      SlotGameSoundID::Slot009_009,
      SlotGameSoundID::CollectSFX,
      SlotGameSoundID::AwardSFX,
      SlotGameSoundID::AwardLineSFX,
      SlotGameSoundID::NormalGameWin,
      SlotGameSoundID::AnyGameWin,
      SlotGameSoundID::BonusGameWin,
      SlotGameSoundID::FreeGameWin,
      SlotGameSoundID::JacketPotWin,
      SlotGameSoundID::ScatterWin,
      Language::ChangeLanguage,
      Language::TriggerToSetLanguageLogo,
      Language::ShowMsg,
      Language::SetLanguageLogo,
      Language::BuildLobbyLanguage,
      SlotJTW::FGLineGroupResetPosition,
      SlotJTW::FGHitGameEnd,
      SlotJTW::GukoExtend,
      SlotJTW::GukoShorten,
      SlotJTW::RefreshLine,
      SlideshowDisplay::DisPlay,
      SlideshowDisplay::OnSelectLevel,
      UILobbyMain::UpdateMainUI,
      HintDot::UpdateHintDot,
      UIScrollMsg::AddMessage,
  };

  /// The sound cue of a treasure collect step: "slot001_028" for 0 up to "slot001_039" for 11,
  /// empty for any other index.
  static std::string SlotTreasuresSound(int index);
};
