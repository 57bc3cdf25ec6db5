/*
 * Gives senders and listeners of the event buses one shared spelling per event, and gathers the
 * IDs in kAll, which RegisterFishTypes hands to the event catalogue before it registers component
 * types. An ID says nothing about what its event carries: sender and listener have to agree on the
 * text and on the type boxed as the object. Some constants are only the front part of an ID and
 * get a number appended where they are sent. Nothing ties the constants to kAll, so a new one
 * needs its own line there too.
 */
#pragma once
// Event IDs of the trigger and typed buses: the fish game's events (the table, its seats, weapons, bonuses and views);
// the command words of the fish protocol are in fish/net/fish_protocol.h. Code names an event only through these
// constants (scripts/check_event_ids.py refuses a literal at a call site). Scene data keeps the values; a scene that
// names an ID no catalogue knows gets a line when it loads. IDs built at run time keep their prefix here.
#include <string_view>

namespace fish_events {

// Sent or bound by code.
inline constexpr char kAFK_Active[] = "AFK_Active";
inline constexpr char kAddAFKTarget[] = "AddAFKTarget";
inline constexpr char kAddExtraBonus[] = "AddExtraBonus";
inline constexpr char kAutoFireClick[] = "AutoFireClick";
inline constexpr char kAuto_Active[] = "Auto_Active";
inline constexpr char kBetFromValue[] = "BetFromValue";
inline constexpr char kBetMinus[] = "BetMinus";
inline constexpr char kBetPlus[] = "BetPlus";
inline constexpr char kBoomSkillEvent[] = "BoomSkillEvent";
inline constexpr char kChangeView[] = "ChangeView";
inline constexpr char kChangeView_Toggle[] = "ChangeView_Toggle";
inline constexpr char kCheckHitStatus[] = "CheckHitStatus";
inline constexpr char kCheckOneShootStep[] = "CheckOneShootStep";
// Makes a FishGroup that has a path leave it and head straight out along its current direction. A
// group already leaving ignores a repeat, so sending it twice does no harm.
inline constexpr char kClearSceneFish[] = "ClearSceneFish";
// Carries the clicked Fish as a raw pointer in the object, with an empty text. Fish2DCollider
// sends it for a first or slow click; a quick second click sends kDoubleClickFish instead.
inline constexpr char kClickFish[] = "ClickFish";
inline constexpr char kCoinSampleData[] = "CoinSampleData";
inline constexpr char kCreateRewardFX[] = "CreateRewardFX";
// The spelling is part of the ID. Listeners are matched by text, so correcting it here alone would
// cut off scene data that still sends or binds the old value.
inline constexpr char kDestory_F4_GlobalScript[] = "Destory_F4_GlobalScript";
inline constexpr char kDestroyMsg[] = "DestroyMsg";
// Follows kPressLockBtn within the same click, so a listener sees the lock button's event first
// and the fish to aim at second.
inline constexpr char kDoubleClickFish[] = "DoubleClickFish";
inline constexpr char kEndLottery[] = "EndLottery";
inline constexpr char kExitGame[] = "ExitGame";
inline constexpr char kExtraBonusClose[] = "ExtraBonusClose";
inline constexpr char kFinishSkill[] = "FinishSkill";
// The text is the group's SpawnPoolName, not its GroupID. FishGroup::OnDie clears a flag before
// sending, so one group reports its end once even if its last fish and its path end together.
inline constexpr char kFishGroupDestroy[] = "FishGroupDestroy";
inline constexpr char kGetWalletData[] = "GetWalletData";
inline constexpr char kGetWalletResult[] = "GetWalletResult";
inline constexpr char kHistoryUpdated[] = "HistoryUpdated";
inline constexpr char kLockFireClick[] = "LockFireClick";
inline constexpr char kLock_Active[] = "Lock_Active";
inline constexpr char kNeedExplosion[] = "NeedExplosion";
inline constexpr char kOnTurnEnd[] = "OnTurnEnd";
inline constexpr char kOnTurnRun[] = "OnTurnRun";
inline constexpr char kOnTurnStart[] = "OnTurnStart";
inline constexpr char kOneShootCannonEnd[] = "OneShootCannonEnd";
inline constexpr char kOneShootCannonFire[] = "OneShootCannonFire";
inline constexpr char kOpenBackMainLobby[] = "OpenBackMainLobby";
inline constexpr char kOpenBlankTab[] = "OpenBlankTab";
inline constexpr char kOpenFreeShot[] = "OpenFreeShot";
inline constexpr char kPlay_SE_Cancel[] = "Play_SE_Cancel";
inline constexpr char kPlay_SE_Confirm[] = "Play_SE_Confirm";
inline constexpr char kPlayerInSeat[] = "PlayerInSeat";
// Sent without text or object when the local seat has auto cannons: a click on a fish then means
// "fire" and picks no target.
inline constexpr char kPressFireBullet[] = "PressFireBullet";
// On a double click this goes out with an empty text just before kDoubleClickFish, which brings
// the fish itself.
inline constexpr char kPressLockBtn[] = "PressLockBtn";
inline constexpr char kReflashAFKUI[] = "ReflashAFKUI";
inline constexpr char kRemoveAFKTarget[] = "RemoveAFKTarget";
inline constexpr char kReleasePath[] = "ReleasePath";
inline constexpr char kRequestFire[] = "RequestFire";
inline constexpr char kRequestFreeFire[] = "RequestFreeFire";
inline constexpr char kRobotleave[] = "Robotleave";
inline constexpr char kSaveOneShootReward[] = "SaveOneShootReward";
// The text is the hall number in decimal, for example "3"; FishEntryShortcut sends it once the
// room lobby is ready.
inline constexpr char kSelectRoom[] = "SelectRoom";
inline constexpr char kSetAFKFire[] = "SetAFKFire";
inline constexpr char kSetAutoFire[] = "SetAutoFire";
// Fish2DCollider takes this only as a signal to look again: it ignores the text and object and
// asks the table whether a bonus game is open. The table's state therefore has to be up to date
// before this is sent.
inline constexpr char kSetBonusGameStatus[] = "SetBonusGameStatus";
inline constexpr char kSetBonusGameStopChangeVeiw[] = "SetBonusGameStopChangeVeiw";
inline constexpr char kSetFixHight[] = "SetFixHight";
inline constexpr char kSetFreeShotTimeLeft[] = "SetFreeShotTimeLeft";
// The text must begin with a whole number, which Posto2D stores in IsLookDown. Other text is
// logged and the former value stays.
inline constexpr char kSetIsLookDown[] = "SetIsLookDown";
inline constexpr char kSetLightningPath[] = "SetLightningPath";
inline constexpr char kSetLockFire[] = "SetLockFire";
inline constexpr char kSetLockFireCheck[] = "SetLockFireCheck";
inline constexpr char kSetOneShootEnergyValue[] = "SetOneShootEnergyValue";
inline constexpr char kSetOneShootReward[] = "SetOneShootReward";
inline constexpr char kSetVer[] = "SetVer";
// From here on the sound IDs begin with a small "sfx_" while the constants begin with kSfx_, so
// the constant's name is not simply the ID with a k in front.
inline constexpr char kSfx_Install_auto_cannon[] = "sfx_Install_auto_cannon";
inline constexpr char kSfx_Install_drill[] = "sfx_Install_drill";
inline constexpr char kSfx_count[] = "sfx_count";
inline constexpr char kSfx_golden_wheel_count[] = "sfx_golden_wheel_count";
inline constexpr char kSfx_golden_wheel_rolling[] = "sfx_golden_wheel_rolling";
inline constexpr char kSfx_golden_wheel_select[] = "sfx_golden_wheel_select";
inline constexpr char kSfx_golden_wheel_spawn[] = "sfx_golden_wheel_spawn";
inline constexpr char kSfx_killing_shot_bullet[] = "sfx_killing_shot_bullet";
inline constexpr char kSfx_killing_shot_energy[] = "sfx_killing_shot_energy";
inline constexpr char kSfx_weapon_count[] = "sfx_weapon_count";
inline constexpr char kSfx_win[] = "sfx_win";
inline constexpr char kSfx_win_collect[] = "sfx_win_collect";
inline constexpr char kShakeTrigger[] = "ShakeTrigger";
inline constexpr char kShowBulletMax[] = "ShowBulletMax";
// The trailing underscore marks a prefix: the full ID is put together at run time, so a listener
// bound to exactly this text would not match the completed one.
inline constexpr char kShowFishAnnounce[] = "ShowFishAnnounce_";
inline constexpr char kShowFishWave[] = "ShowFishWave";
// Also a prefix. With "2" appended it becomes "ShowLottery_2", the same text as kShowLottery_2
// below, which is how a listener in scene data is reached.
inline constexpr char kShowLottery[] = "ShowLottery_";
inline constexpr char kShowOneShootOpening[] = "ShowOneShootOpening";
inline constexpr char kShowTurntable[] = "ShowTurntable";
inline constexpr char kSkillStopCheck[] = "SkillStopCheck";
inline constexpr char kSpawnAnnounce[] = "SpawnAnnounce";
inline constexpr char kSpawnAutocannonsSign[] = "SpawnAutocannonsSign";
// The object is a shared FlyCoinMsg, the same instance Fish::kill has just sent with the coin
// event. A listener that changes it changes it for the others as well.
inline constexpr char kSpawnCoinText[] = "SpawnCoinText";
inline constexpr char kSpawnDrillSign[] = "SpawnDrillSign";
// Fish::kill appends the seat number, so seat 3 gets "SpawnGrandPrize3", and boxes the win as the
// object. Unlike the other prefixes this one has no trailing underscore.
inline constexpr char kSpawnGrandPrize[] = "SpawnGrandPrize";
inline constexpr char kSpawnLotteryCoin[] = "SpawnLotteryCoin";
inline constexpr char kSpawnMineSign[] = "SpawnMineSign";
inline constexpr char kSpawnNet[] = "SpawnNet";
inline constexpr char kSpawnOneShootCannon[] = "SpawnOneShootCannon";
inline constexpr char kSpawnScenePrefab[] = "SpawnScenePrefab";
// The counterpart of the gold coins and coin text for a kill by another seat, or by a seat that
// cannot be found. It carries the same FlyCoinMsg, whose target position is filled in only when
// the seat exists.
inline constexpr char kSpawnSilverCoin[] = "SpawnSilverCoin";
inline constexpr char kSpawn_idle_ErrorCode[] = "Spawn_idle_ErrorCode";
inline constexpr char kStartCount[] = "StartCount";
inline constexpr char kStartFishWave[] = "StartFishWave";
inline constexpr char kStartSpawnFish[] = "StartSpawnFish";
inline constexpr char kStopSkill[] = "StopSkill";
inline constexpr char kStopTour[] = "StopTour";
inline constexpr char kTransferSuccess[] = "TransferSuccess";
inline constexpr char kTrigger_AFK[] = "Trigger_AFK";
inline constexpr char kTrigger_Auto[] = "Trigger_Auto";
inline constexpr char kTrigger_Lock[] = "Trigger_Lock";
inline constexpr char kTrigger_NormalShot[] = "Trigger_NormalShot";
inline constexpr char kTrigger_SkillBlock[] = "Trigger_SkillBlock";
// Like the sound IDs, these values start with a small letter, "ui_", where the constant has a
// capital.
inline constexpr char kUi_logo_fish_wave[] = "ui_logo_fish_wave";
inline constexpr char kUi_perspective_switch[] = "ui_perspective_switch";
inline constexpr char kUpgradeBonusGameValue[] = "UpgradeBonusGameValue";

// Named only by scene data (listeners and trigger records), or built at run time.
inline constexpr char kRoom_HoverAnimA[] = "Room_HoverAnimA";
// The six hover IDs differ only in their last letter. Scene data refers to them by value, so the
// text has to stay even where no code uses the constant.
inline constexpr char kRoom_HoverAnimB[] = "Room_HoverAnimB";
inline constexpr char kRoom_HoverAnimC[] = "Room_HoverAnimC";
inline constexpr char kRoom_HoverAnimD[] = "Room_HoverAnimD";
inline constexpr char kRoom_HoverAnimE[] = "Room_HoverAnimE";
inline constexpr char kRoom_HoverAnimF[] = "Room_HoverAnimF";
inline constexpr char kShowFishHistory[] = "ShowFishHistory";
inline constexpr char kShowFishPayout[] = "ShowFishPayout";
// Must remain equal to kShowLottery followed by "2". If the prefix changes, this value and the
// next have to change with it, or the completed ID no longer meets its listeners.
inline constexpr char kShowLottery_2[] = "ShowLottery_2";
inline constexpr char kShowLottery_3[] = "ShowLottery_3";
// Fish::kill does not name a gold coin event; it sends whatever ID the fish's GoldEventID field
// holds, and that field can be set by scene data. A search for this constant therefore does not
// find that sender.
inline constexpr char kSpawnGoldCoin[] = "SpawnGoldCoin";
inline constexpr char kSpawnGoldCoinRec[] = "SpawnGoldCoinRec";

/// Every ID above, for the scene-load check.
inline constexpr std::string_view kAll[] = {
    kAFK_Active,
    kAddAFKTarget,
    kAddExtraBonus,
    kAutoFireClick,
    kAuto_Active,
    kBetFromValue,
    kBetMinus,
    kBetPlus,
    kBoomSkillEvent,
    kChangeView,
    kChangeView_Toggle,
    kCheckHitStatus,
    kCheckOneShootStep,
    kClearSceneFish,
    kClickFish,
    kCoinSampleData,
    kCreateRewardFX,
    kDestory_F4_GlobalScript,
    kDestroyMsg,
    kDoubleClickFish,
    kEndLottery,
    kExitGame,
    kExtraBonusClose,
    kFinishSkill,
    kFishGroupDestroy,
    kGetWalletData,
    kGetWalletResult,
    kHistoryUpdated,
    kLockFireClick,
    kLock_Active,
    kNeedExplosion,
    kOnTurnEnd,
    kOnTurnRun,
    kOnTurnStart,
    kOneShootCannonEnd,
    kOneShootCannonFire,
    kOpenBackMainLobby,
    kOpenBlankTab,
    kOpenFreeShot,
    kPlay_SE_Cancel,
    kPlay_SE_Confirm,
    kPlayerInSeat,
    kPressFireBullet,
    kPressLockBtn,
    kReflashAFKUI,
    kRemoveAFKTarget,
    kRequestFire,
    kReleasePath,
    kRequestFreeFire,
    kRobotleave,
    kRoom_HoverAnimA,
    kRoom_HoverAnimB,
    kRoom_HoverAnimC,
    kRoom_HoverAnimD,
    kRoom_HoverAnimE,
    kRoom_HoverAnimF,
    kSaveOneShootReward,
    kSelectRoom,
    kSetAFKFire,
    kSetAutoFire,
    kSetBonusGameStatus,
    kSetBonusGameStopChangeVeiw,
    kSetFixHight,
    kSetFreeShotTimeLeft,
    kSetIsLookDown,
    kSetLightningPath,
    kSetLockFire,
    kSetLockFireCheck,
    kSetOneShootEnergyValue,
    kSetOneShootReward,
    kSetVer,
    kSfx_Install_auto_cannon,
    kSfx_Install_drill,
    kSfx_count,
    kSfx_golden_wheel_count,
    kSfx_golden_wheel_rolling,
    kSfx_golden_wheel_select,
    kSfx_golden_wheel_spawn,
    kSfx_killing_shot_bullet,
    kSfx_killing_shot_energy,
    kSfx_weapon_count,
    kSfx_win,
    kSfx_win_collect,
    kShakeTrigger,
    kShowBulletMax,
    kShowFishAnnounce,
    kShowFishHistory,
    kShowFishPayout,
    kShowFishWave,
    kShowLottery,
    kShowLottery_2,
    kShowLottery_3,
    kShowOneShootOpening,
    kShowTurntable,
    kSkillStopCheck,
    kSpawnAnnounce,
    kSpawnAutocannonsSign,
    kSpawnCoinText,
    kSpawnDrillSign,
    kSpawnGoldCoin,
    kSpawnGoldCoinRec,
    kSpawnGrandPrize,
    kSpawnLotteryCoin,
    kSpawnMineSign,
    kSpawnNet,
    kSpawnOneShootCannon,
    kSpawnScenePrefab,
    kSpawnSilverCoin,
    kSpawn_idle_ErrorCode,
    kStartCount,
    kStartFishWave,
    kStartSpawnFish,
    kStopSkill,
    kStopTour,
    kTransferSuccess,
    kTrigger_AFK,
    kTrigger_Auto,
    kTrigger_Lock,
    kTrigger_NormalShot,
    kTrigger_SkillBlock,
    kUi_logo_fish_wave,
    kUi_perspective_switch,
    kUpgradeBonusGameValue,
};

}  // namespace fish_events
