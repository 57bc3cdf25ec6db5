#pragma once
// Event IDs of the trigger and typed buses: the slot machines' events (the engine, the session, the themes) and their
// sound cues. Code names an event only through these constants (scripts/check_event_ids.py refuses a literal at a call
// site). Scene data keeps the values; a scene that names an ID no catalogue knows gets a line when it loads. IDs built
// at run time keep their prefix here.
#include <string_view>

namespace slot_events {

// Sent or bound by code.
inline constexpr char kAnyGameLoopWin[] = "AnyGameLoopWin";
inline constexpr char kCashReelSpin[] = "CashReelSpin";
inline constexpr char kCollectTreasure[] = "CollectTreasure";
inline constexpr char kDCG001_001[] = "DCG001_001";
inline constexpr char kDestroyAllDiamond[] = "DestroyAllDiamond";
inline constexpr char kListenSingleReel[] = "ListenSingleReel";
inline constexpr char kCloseTopPlayerUI[] = "CloseTopPlayerUI";
inline constexpr char kOpenTopPlayerUI[] = "OpenTopPlayerUI";
inline constexpr char kShowAwardEffect[] = "ShowAwardEffect";
inline constexpr char kShowJPItem[] = "ShowJPItem";
inline constexpr char kShowJackLogo[] = "ShowJackLogo";
inline constexpr char kSlot005_001[] = "slot005_001";
inline constexpr char kSlot006_001[] = "slot006_001";
inline constexpr char kSlot006_002[] = "slot006_002";
inline constexpr char kSlot006_003[] = "slot006_003";
inline constexpr char kSlot006_007[] = "slot006_007";
inline constexpr char kSlot006_008[] = "slot006_008";
inline constexpr char kSlot006_011[] = "slot006_011";
inline constexpr char kSlot006_012[] = "slot006_012";
inline constexpr char kSlot006_013[] = "slot006_013";
inline constexpr char kSlot006_015[] = "slot006_015";
inline constexpr char kSlot006_016[] = "slot006_016";
inline constexpr char kSlot006_017[] = "slot006_017";
inline constexpr char kSlot006_018[] = "slot006_018";
inline constexpr char kSlot008_00[] = "slot008_00";
inline constexpr char kSlot008_001[] = "slot008_001";
inline constexpr char kSlot008_002[] = "slot008_002";
inline constexpr char kSlot008_003[] = "slot008_003";
inline constexpr char kSlot008_004[] = "slot008_004";
inline constexpr char kSlot008_009[] = "slot008_009";
inline constexpr char kSlot008_010[] = "slot008_010";
inline constexpr char kSlotJackSceneEffect[] = "SlotJackSceneEffect";
inline constexpr char kStartBounsGame[] = "StartBounsGame";
inline constexpr char kTransitionsEffect[] = "TransitionsEffect";
inline constexpr char kUpdaetItemIcon[] = "UpdaetItemIcon";
inline constexpr char kUpdatePanlType[] = "UpdatePanlType";

// Named only by scene data (listeners and trigger records), or built at run time.
inline constexpr char kSlotBigWin[] = "SlotBigWin";
inline constexpr char kSlotDemoFreeGame[] = "SlotDemoFreeGame";
inline constexpr char kSlotJPGame[] = "SlotJPGame";

/// Every ID above, for the scene-load check.
inline constexpr std::string_view kAll[] = {
    kAnyGameLoopWin,    kCashReelSpin,     kCollectTreasure,  kDCG001_001,  kDestroyAllDiamond,   kListenSingleReel,
    kOpenTopPlayerUI,   kCloseTopPlayerUI, kShowAwardEffect,  kShowJPItem,  kShowJackLogo,        kSlot005_001,
    kSlot006_001,       kSlot006_002,      kSlot006_003,      kSlot006_007, kSlot006_008,         kSlot006_011,
    kSlot006_012,       kSlot006_013,      kSlot006_015,      kSlot006_016, kSlot006_017,         kSlot006_018,
    kSlot008_00,        kSlot008_001,      kSlot008_002,      kSlot008_003, kSlot008_004,         kSlot008_009,
    kSlot008_010,       kSlotBigWin,       kSlotDemoFreeGame, kSlotJPGame,  kSlotJackSceneEffect, kStartBounsGame,
    kTransitionsEffect, kUpdaetItemIcon,   kUpdatePanlType,
};

}  // namespace slot_events
