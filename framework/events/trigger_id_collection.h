/*
 * Holds event IDs as compile-time character arrays, nested in one struct per feature, with a flat
 * table of them and a function that builds numbered sound IDs. The trigger bus looks up whole
 * strings, so a value that differs by one letter or blank is a different event. Renaming a field
 * affects code alone, while changing a value also means changing the scene records that carry it.
 * A new constant must be added to kAll by hand, since nothing derives that table from the structs.
 */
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
    // The first five values here carry the prefix "LobbyUI_" and the other five do not, so a value
    // cannot be worked out from its struct and field names.
    static constexpr char FlyingCoinStart[] = "LobbyUI_FlyingCoinStart";
    static constexpr char FlyingCoinFinish[] = "LobbyUI_FlyingCoinFinish";
    static constexpr char LevelUpUIFinish[] = "LobbyUI_LevelUpUIFinish";
    static constexpr char WheelStart[] = "LobbyUI_WheelStart";
    static constexpr char WheelFinish[] = "LobbyUI_WheelFinish";
    static constexpr char UpdateUIPlayerInfo[] = "UpdateUIPlayerInfo";
    // Begins with the whole text of the ID above, but lookup has no prefix matching: a callback
    // bound to one is not called for the other.
    static constexpr char UpdateUIPlayerInfoByLocalData[] = "UpdateUIPlayerInfoByLocalData";
    static constexpr char OpenMask[] = "OpenMask";
    static constexpr char ChargeSuccess[] = "ChargeSuccess";
    // The enclosing struct is no part of this value. Two structs that used the same text would
    // share one entry on the bus, so a new value has to be unique across the whole catalogue.
    static constexpr char OnStartGame[] = "OnStartGame";
  };

  /// Mailbox, friends and gifts.
  struct UIInbox {
    // The one value in this group that has the struct name as its prefix.
    static constexpr char OnItemCollect[] = "UIInbox_OnItemCollect";
    // The field starts with "On" but the value does not; a record holding "OnGiftPanelOpen" would
    // not match.
    static constexpr char OnGiftPanelOpen[] = "GiftPanelOpen";
    static constexpr char SendGiftInfo[] = "SendGiftInfo";
    // Here "On" does belong to the value, unlike in OnGiftPanelOpen.
    static constexpr char OnSearchIDPanelOpen[] = "OnSearchIDPanelOpen";
    static constexpr char OnGiftSendSuccess[] = "OnGiftSendSuccess";
  };

  /// Rankings.
  struct UIRankObject {
    /// Note the trailing blank: it is part of the ID.
    static constexpr char OpenLobbyRankPanel[] = "OpenLobbyRankPanel ";
  };

  /// Scene changes.
  struct SceneControl {
    // Travels without any mention of SceneControl, so search scene data for the bare text.
    static constexpr char ChangeScene[] = "ChangeScene";
    static constexpr char LoadAdditive[] = "LoadAdditive";
  };

  /// Content-package checks and downloads.
  struct AssetsControl {
    static constexpr char CheckAssetSize[] = "CheckAssetSize";
    static constexpr char AddDownloadKey[] = "AddDownloadKey";
  };

  /// The slot game manager.
  struct SlotGameManager {
    // Throughout this group the value equals the field name.
    static constexpr char ClickSpin[] = "ClickSpin";
    static constexpr char StopSpin[] = "StopSpin";
    static constexpr char FreeGameFinish[] = "FreeGameFinish";
    // Spelled "Bonus", whereas several SlotGameFreeGame IDs have "Bouns"; the two spellings are
    // not interchangeable.
    static constexpr char BonusGameFinish[] = "BonusGameFinish";
    // This ID and its ForFG and ForBG forms are three separate events; broadcasting one does not
    // reach callbacks bound to the others.
    static constexpr char UpdateTotalWin[] = "UpdateTotalWin";
    static constexpr char UpdateTotalWinForFG[] = "UpdateTotalWinForFG";
    static constexpr char UpdateTotalWinForBG[] = "UpdateTotalWinForBG";
    // The letter order is part of the ID: a record spelled "UpdateJpInfo" would look up another
    // entry.
    static constexpr char UpdaetJpInfo[] = "UpdaetJpInfo";
    // Only the FG and BG forms of this reset exist here; there is no plain one to match
    // UpdateTotalWin.
    static constexpr char ResetTotalWinForFG[] = "ResetTotalWinForFG";
    static constexpr char ResetTotalWinForBG[] = "ResetTotalWinForBG";
    static constexpr char SetDemoFreeGame[] = "SetDemoFreeGame";
    static constexpr char SetSlotConfig[] = "SetSlotConfig";
    static constexpr char SetMainGameWheels[] = "SetMainGameWheels";
    // Ends in "Whells", while SetMainGameWheels above ends in "Wheels"; copy the text rather than
    // retyping it.
    static constexpr char SetDemoWhells[] = "SetDemoWhells";
    static constexpr char UpdateTopUI[] = "UpdateTopUI";
  };

  /// The slot interface.
  struct SlotGameUI {
    // Field and value share this spelling, and scene records must repeat it letter for letter.
    static constexpr char AleardyCanSpin[] = "AleardyCanSpin";
    static constexpr char CollectCoin[] = "CollectCoin";
    // The word order differs: the field has "MoveUI", the value "UIMoveTo".
    static constexpr char CollectMoveUIUpper[] = "CollectUIMoveToUpper";
    // Same swap as above, giving "CollectUIMoveToDown".
    static constexpr char CollectMoveUIDown[] = "CollectUIMoveToDown";
    static constexpr char SetAutoNumber[] = "SetAutoNumber";
    static constexpr char SetGameLevel[] = "SetGameLevel";
    static constexpr char ShowAwardIcon[] = "ShowAwardIcon";
    // Starts with "Update", unlike UpdaetJpInfo in SlotGameManager.
    static constexpr char UpdateJpScore[] = "UpdateJpScore";
    // Distinct from SlotGameManager::UpdateTotalWin despite the shared beginning; a handler that
    // needs both must bind both.
    static constexpr char UpdateTotalWinUI[] = "UpdateTotalWinUI";
    static constexpr char SetTopUIState[] = "SetTopUIState";
  };

  /// Free and bonus games.
  struct SlotGameFreeGame {
    static constexpr char AutoFreeSpin[] = "AutoFreeSpin";
    // Uses "Bonus", although the four BounsGame IDs below do not.
    static constexpr char AutoBonusSpin[] = "AutoBonusSpin";
    static constexpr char FinalHighPayFinish[] = "FinalHighPayFinish";
    static constexpr char BounsGameOver[] = "BounsGameOver";
    static constexpr char BounsGameUpStair[] = "BounsGameUpStair";
    static constexpr char BounsGameGetMoney[] = "BounsGameGetMoney";
    static constexpr char BounsGameGetAllBonus[] = "BounsGameGetAllBonus";
    // The capital C counts, because IDs are compared case-sensitively.
    static constexpr char ReCallFreeSpin[] = "ReCallFreeSpin";
    static constexpr char SetFreeGameWheels[] = "SetFreeGameWheels";
  };

  /// The reels.
  struct SlotReelController {
    static constexpr char ResetReel[] = "ResetReel";
    static constexpr char DisableLittleIcon[] = "DisableLittleIcon";
    static constexpr char CollectData[] = "CollectData";
    static constexpr char SetSpinType[] = "SetSpinType";
    static constexpr char ShowResult[] = "ShowResult";
    static constexpr char ShowMultiWild[] = "ShowMultiWild";
    static constexpr char ZeusLightning[] = "ZeusLightning";
    // Has a double n, while SetPiningList below has a single one.
    static constexpr char OnPinning[] = "OnPinning";
    static constexpr char SetPiningList[] = "SetPiningList";
  };

  /// Sound cues.
  struct SlotGameSoundID {
    // The numbered fields start with a capital S and their values with a small one. The number is
    // padded to three digits, so "slot001_12" would be another ID.
    static constexpr char Slot001_012[] = "slot001_012";
    static constexpr char Slot001_014[] = "slot001_014";
    static constexpr char Slot001_015[] = "slot001_015";
    static constexpr char Slot001_016[] = "slot001_016";
    static constexpr char Slot001_017[] = "slot001_017";
    static constexpr char Slot001_018[] = "slot001_018";
    // The numbers 028 to 039 come from SlotTreasuresSound instead; they have no field here and no
    // row in kAll.
    static constexpr char Slot001_045[] = "slot001_045";
    static constexpr char Slot001_046[] = "slot001_046";
    static constexpr char Slot002_005[] = "slot002_005";
    static constexpr char Slot009_001[] = "slot009_001";
    static constexpr char Slot009_007[] = "slot009_007";
    static constexpr char Slot009_009[] = "slot009_009";
    // From here to the end of the group the value equals the field name, capitals included.
    static constexpr char CollectSFX[] = "CollectSFX";
    static constexpr char AwardSFX[] = "AwardSFX";
    static constexpr char AwardLineSFX[] = "AwardLineSFX";
    static constexpr char NormalGameWin[] = "NormalGameWin";
    static constexpr char AnyGameWin[] = "AnyGameWin";
    static constexpr char BonusGameWin[] = "BonusGameWin";
    static constexpr char FreeGameWin[] = "FreeGameWin";
    static constexpr char JacketPotWin[] = "JacketPotWin";
    static constexpr char ScatterWin[] = "ScatterWin";
  };

  /// Localisation and message boxes.
  struct Language {
    static constexpr char ChangeLanguage[] = "ChangeLanguage";
    // Contains the text of SetLanguageLogo, yet the two are separate IDs and need separate
    // bindings.
    static constexpr char TriggerToSetLanguageLogo[] = "TriggerToSetLanguageLogo";
    static constexpr char ShowMsg[] = "ShowMsg";
    static constexpr char SetLanguageLogo[] = "SetLanguageLogo";
    static constexpr char BuildLobbyLanguage[] = "BuildLobbyLanguage";
  };

  /// One slot theme's events.
  struct SlotJTW {
    // Values in this group start with "JTW", with no underscore after it.
    static constexpr char FGLineGroupResetPosition[] = "JTWFGLineGroupResetPosition";
    // The field ends in "End" but the value in "Over".
    static constexpr char FGHitGameEnd[] = "JTWFGHitGameOver";
    static constexpr char GukoExtend[] = "JTWGukoExtend";
    static constexpr char GukoShorten[] = "JTWGukoShorten";
    // Field and value have no word in common, so searching scene data for "RefreshLine" finds
    // nothing; search for the value.
    static constexpr char RefreshLine[] = "JTWFreeGameProcessLayout_Trigger";
  };

  /// Keys of the typed message bus used by the symbol slideshow.
  struct SlideshowDisplay {
    // The value repeats the struct name, not the field name.
    static constexpr char DisPlay[] = "SlideshowDisplay";
    // The value adds "SD_" and drops the "On" of the field.
    static constexpr char OnSelectLevel[] = "SD_SelectLevel";
  };

  /// Key of the typed message bus: the lobby profile panel's redraw.
  struct UILobbyMain {
    // The value adds "UILM_" and drops "Main".
    static constexpr char UpdateMainUI[] = "UILM_UpdateUI";
  };

  /// The badge tree.
  struct HintDot {
    static constexpr char UpdateHintDot[] = "UpdateHintDot";
  };

  /// The lobby marquee.
  struct UIScrollMsg {
    // Prefixed with "UISM_", whereas UpdateHintDot above has no prefix.
    static constexpr char AddMessage[] = "UISM_AddMessage";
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
