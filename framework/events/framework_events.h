/*
 * Defines event IDs as compile-time strings and lists them again in kAll, which the event
 * catalogue loads into its set of known IDs. The constants are separate from that array, so a new
 * ID has to be added in both places; one left out of kAll still compiles, but a scene naming it
 * can be reported as unknown. The strings have static storage, which lets the catalogue keep views
 * of them instead of copies.
 */
#pragma once
// Event IDs of the trigger and typed buses: the framework's own events and the events several modules share (the
// loading screen, scene changes, the message-box relay, audio). Code names an event only through these constants
// (scripts/check_event_ids.py refuses a literal at a call site). Scene data keeps the values; a scene that names an ID
// no catalogue knows gets a line when it loads. IDs built at run time keep their prefix here.
#include <string_view>

namespace framework_events {

// Sent or bound by code.
inline constexpr char kChangeGameScene[] = "ChangeGameScene";
// The spelling is part of the value. Correcting it here alone would cut off scene data that still
// uses the old text, and nothing would fail at compile time.
inline constexpr char kDestoryMsg[] = "DestoryMsg";
inline constexpr char kGetSoundSetting[] = "GetSoundSetting";
inline constexpr char kLoadingLobby[] = "LoadingLobby";
// "Progess" is likewise the literal ID, so a search for the usual spelling will not find it.
inline constexpr char kLoadingScreenProgessUpdate[] = "LoadingScreenProgessUpdate";
// The value starts in lower case although the constant does not. IDs are compared byte for byte,
// so "Navigation" would be a different event.
inline constexpr char kNavigation[] = "navigation";
inline constexpr char kPauseBGM[] = "PauseBGM";
inline constexpr char kPlayGoldEffect[] = "PlayGoldEffect";
inline constexpr char kRefreshLanguage[] = "RefreshLanguage";
inline constexpr char kReplayBGM[] = "ReplayBGM";
inline constexpr char kSaveVolume[] = "SaveVolume";
inline constexpr char kSetAspectRatio[] = "SetAspectRatio";
// The slider and volume IDs are separate events, for BGM here and for SFX below. A listener bound
// to one does not hear the other.
inline constexpr char kSetBGMSlider[] = "SetBGMSlider";
inline constexpr char kSetBGMVolume[] = "SetBGMVolume";
inline constexpr char kSetFileName[] = "SetFileName";
inline constexpr char kSetLanguageToggle[] = "SetLanguageToggle";
inline constexpr char kSetSFXSlider[] = "SetSFXSlider";
inline constexpr char kSetSFXVolume[] = "SetSFXVolume";
// This ID and the two after it share the start "ShowLoading" but are matched whole, never by
// prefix.
inline constexpr char kShowLoadingFileName[] = "ShowLoadingFileName";
inline constexpr char kShowLoadingPage[] = "ShowLoadingPage";
inline constexpr char kShowLoadingScreen[] = "ShowLoadingScreen";
inline constexpr char kSpawnCoinTextMini[] = "SpawnCoinTextMini";
// The underscore belongs to the value, unlike in the neighbouring "SpawnCoinTextMini".
inline constexpr char kSpawn_TurnPhoneRotation[] = "Spawn_TurnPhoneRotation";

// Named only by scene data (listeners and trigger records), or built at run time.
inline constexpr char kMessageBox_Error1[] = "MessageBox_Error1";
// The entries are sorted as text, not as numbers, so 10 to 15 come before 2, and 400 and 423 sit
// between 4 and 5. kAll follows the same order, which makes the two lists easier to compare.
inline constexpr char kMessageBox_Error10[] = "MessageBox_Error10";
inline constexpr char kMessageBox_Error11[] = "MessageBox_Error11";
inline constexpr char kMessageBox_Error12[] = "MessageBox_Error12";
inline constexpr char kMessageBox_Error13[] = "MessageBox_Error13";
inline constexpr char kMessageBox_Error14[] = "MessageBox_Error14";
inline constexpr char kMessageBox_Error15[] = "MessageBox_Error15";
inline constexpr char kMessageBox_Error2[] = "MessageBox_Error2";
inline constexpr char kMessageBox_Error3[] = "MessageBox_Error3";
inline constexpr char kMessageBox_Error4[] = "MessageBox_Error4";
inline constexpr char kMessageBox_Error400[] = "MessageBox_Error400";
inline constexpr char kMessageBox_Error423[] = "MessageBox_Error423";
inline constexpr char kMessageBox_Error5[] = "MessageBox_Error5";
// The numbers are not continuous: 1 to 15, then 400, 423 and 503. An ID built with another number,
// such as "MessageBox_Error16", is not covered by this list.
inline constexpr char kMessageBox_Error503[] = "MessageBox_Error503";
inline constexpr char kMessageBox_Error6[] = "MessageBox_Error6";
inline constexpr char kMessageBox_Error7[] = "MessageBox_Error7";
inline constexpr char kMessageBox_Error8[] = "MessageBox_Error8";
inline constexpr char kMessageBox_Error9[] = "MessageBox_Error9";
inline constexpr char kMsg_Enterbg[] = "Msg_Enterbg";
// For the sfx group the constant has a capital S while the value is all lower case. Copy the
// value, not the constant's name, into scene data.
inline constexpr char kSfx_bullet_hit[] = "sfx_bullet_hit";
inline constexpr char kSfx_cannon_fire[] = "sfx_cannon_fire";
inline constexpr char kSfx_drill_fire[] = "sfx_drill_fire";
inline constexpr char kSfx_drill_show[] = "sfx_drill_show";
inline constexpr char kSfx_laser_fire[] = "sfx_laser_fire";
inline constexpr char kSfx_laser_show[] = "sfx_laser_show";
inline constexpr char kShowWait[] = "ShowWait";
// The zero padding is part of the ID: "slot1_28" would not match "slot001_028".
inline constexpr char kSlot001_028[] = "slot001_028";
inline constexpr char kSlot001_029[] = "slot001_029";
inline constexpr char kSlot001_030[] = "slot001_030";
inline constexpr char kSlot001_031[] = "slot001_031";
inline constexpr char kSlot001_032[] = "slot001_032";
inline constexpr char kSlot001_033[] = "slot001_033";
inline constexpr char kSlot001_034[] = "slot001_034";
inline constexpr char kSlot001_035[] = "slot001_035";
inline constexpr char kSlot001_036[] = "slot001_036";
inline constexpr char kSlot001_037[] = "slot001_037";
inline constexpr char kSlot001_038[] = "slot001_038";
inline constexpr char kSlot001_039[] = "slot001_039";
// Only 006 to 008 are listed for this prefix, so a further number needs its own constant and its
// own kAll entry.
inline constexpr char kSlot008_006[] = "slot008_006";
inline constexpr char kSlot008_007[] = "slot008_007";
inline constexpr char kSlot008_008[] = "slot008_008";

/// Every ID above, for the scene-load check.
inline constexpr std::string_view kAll[] = {
    kChangeGameScene,
    kDestoryMsg,
    kGetSoundSetting,
    kLoadingLobby,
    kLoadingScreenProgessUpdate,
    kMessageBox_Error1,
    kMessageBox_Error10,
    kMessageBox_Error11,
    kMessageBox_Error12,
    kMessageBox_Error13,
    kMessageBox_Error14,
    kMessageBox_Error15,
    kMessageBox_Error2,
    kMessageBox_Error3,
    kMessageBox_Error4,
    kMessageBox_Error400,
    kMessageBox_Error423,
    kMessageBox_Error5,
    kMessageBox_Error503,
    kMessageBox_Error6,
    kMessageBox_Error7,
    kMessageBox_Error8,
    kMessageBox_Error9,
    kMsg_Enterbg,
    kNavigation,
    kPauseBGM,
    kPlayGoldEffect,
    kRefreshLanguage,
    kReplayBGM,
    kSaveVolume,
    kSetAspectRatio,
    kSetBGMSlider,
    kSetBGMVolume,
    kSetFileName,
    kSetLanguageToggle,
    kSetSFXSlider,
    kSetSFXVolume,
    kSfx_bullet_hit,
    kSfx_cannon_fire,
    kSfx_drill_fire,
    kSfx_drill_show,
    kSfx_laser_fire,
    kSfx_laser_show,
    kShowLoadingFileName,
    kShowLoadingPage,
    kShowLoadingScreen,
    kShowWait,
    kSlot001_028,
    kSlot001_029,
    kSlot001_030,
    kSlot001_031,
    kSlot001_032,
    kSlot001_033,
    kSlot001_034,
    kSlot001_035,
    kSlot001_036,
    kSlot001_037,
    kSlot001_038,
    kSlot001_039,
    kSlot008_006,
    kSlot008_007,
    kSlot008_008,
    kSpawnCoinTextMini,
    kSpawn_TurnPhoneRotation,
};

}  // namespace framework_events
