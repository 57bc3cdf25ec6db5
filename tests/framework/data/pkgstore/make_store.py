#!/usr/bin/env python3
# Rebuilds the package files and the catalogue of this test store (run it in this folder).
# "tampered.pkg" is written with bytes that differ from what the catalogue lists, on purpose.
import hashlib, json, os
def build(name, files):
    doc = {"package": name, "files": files}
    return (json.dumps(doc, indent=1, ensure_ascii=False) + "\n").encode()
pk = {}
def add(name, files, deps=()):
    b = build(name, files)
    open(name + ".pkg", "wb").write(b)
    pk[name] = {"size": len(b), "sha256": hashlib.sha256(b).hexdigest(), "dependencies": list(deps)}
scene = lambda root: json.dumps({"name": root, "objects": [{"name": root + "Root", "children": [{"name": "Content"}]}]})
add("common", {"Data/Common.json": json.dumps({"title": "common", "level": 1})})
add("fafafa", {
    "SlotConfig/Fafafa.json": json.dumps({"GameName": "Fafafa", "Cell_Reel_x": 3, "Cell_Reel_y": 5, "Lines": 9}),
    "Scenes/SlotGame_Fafafa.json": scene("SlotGame_Fafafa"),
    "Data/Filler.txt": "f" * 3000,
}, ["common"])
add("fafafa_lang_en", {"Language/Fafafa_en.json": json.dumps({"PackageName": "Fafafa_en", "LanguagePack": {"text_dic": {"Fafafa_Title": "Fa Fa Fa"}}, "Atlas": None})})
add("profiles", {
    "Settings/Quiet.json": json.dumps({"Version": "9.9", "isConnetToServer": True, "ShowDebug": False,
                                        "developeUrl": "ws://dev.example.invalid/fish", "developeToken": "tok-SECRET-42",
                                        "defaultScreenWidth": 1920, "defaultScreenHeight": 1080, "DeviceType": 2}),
    "Settings/Bad.json": "{\"ShowDebug\": tru",
})
add("atlases", {"SpriteAtlas/Game.json": json.dumps({"name": "Game", "sprites": [{"name": "Coin", "size": [64, 64]}]})})
add("fishscenes", {"Scenes/F4_Game.json": scene("F4_Game"), "Scenes/FishLobby.json": scene("FishLobby")}, ["common"])
# A package whose bytes do not match what the catalogue says (a damaged upload).
good = build("tampered", {"SlotConfig/Broken.json": json.dumps({"GameName": "Broken"})})
open("tampered.pkg", "wb").write(good.replace(b"Broken", b"Bruken"))
pk["tampered"] = {"size": len(good), "sha256": hashlib.sha256(good).hexdigest(), "dependencies": []}
pk["builtin"] = {"builtin": True}
pk["absent"] = {"size": 10, "sha256": "0" * 64, "dependencies": []}
keys = {
  "QuietProfile": {"type": "GlobalSettingProfile", "file": "Settings/Quiet.json", "package": "profiles"},
  "BadProfile": {"type": "GlobalSettingProfile", "file": "Settings/Bad.json", "package": "profiles"},
  "GameAtlas": {"type": "SpriteAtlas", "file": "SpriteAtlas/Game.json", "package": "atlases"},
  "Common": {"type": "Json", "file": "Data/Common.json", "package": "common"},
  "SlotGame_Fafafa_Config": {"type": "SlotGameConfig", "file": "SlotConfig/Fafafa.json", "package": "fafafa"},
  "SlotGame_Fafafa": {"type": "Scene", "file": "Scenes/SlotGame_Fafafa.json", "package": "fafafa"},
  "Fafafa_en": {"type": "LanguageConfig", "file": "Language/Fafafa_en.json", "package": "fafafa_lang_en"},
  "F4_Game": {"type": "Scene", "file": "Scenes/F4_Game.json", "package": "fishscenes"},
  "FishLobby": {"type": "Scene", "file": "Scenes/FishLobby.json", "package": "fishscenes"},
  "Broken_Config": {"type": "SlotGameConfig", "file": "SlotConfig/Broken.json", "package": "tampered"},
  "Missing_Config": {"type": "SlotGameConfig", "file": "SlotConfig/Missing.json", "package": "absent"},
  "GlobalSettingProfile": {"type": "GlobalSettingProfile", "file": "Settings/GlobalSettingProfile.json", "package": "builtin"},
  "Logo": {"type": "Scene", "file": "Scenes/Logo.json", "package": "builtin"},
  "ProgressBar": {"type": "Scene", "file": "Scenes/ProgressBar.json", "package": "builtin"},
  "LoadingScreen": {"type": "Scene", "file": "Scenes/LoadingScreen.json", "package": "builtin"},
  "LobbyLanguage_en": {"type": "LanguageConfig", "file": "Language/LobbyLanguage_en.json", "package": "builtin"},
}
cat = {"remoteStore": ".", "packages": dict(sorted(pk.items())), "keys": keys, "labels": {"Fafafa": ["SlotGame_Fafafa_Config", "SlotGame_Fafafa"]}}
open("catalog.json", "w").write(json.dumps(cat, indent=2) + "\n")
