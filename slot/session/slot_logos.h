#pragma once
// Two small display pieces of a slot scene: the reel logos (PanelLogoManager with its PanelLogo
// cells, shown or hidden per reel column from a data list when the column stops) and the
// symbol-combination slideshow (SlideshowDisplayer: each combination a row of symbol pictures
// joined by plus signs, one after the other, from lists received on the typed message bus).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

/// One logo cell over a reel column.
class PanelLogo : public engine::Component {
 public:
  /// Index into the manager's data list.
  int32_t _id = 0;
  /// The reel column it belongs to.
  int32_t Colume = 0;
  engine::Handle<engine::ui::Image> _logo;
  engine::Handle<engine::ui::Text> _text;

  int32_t ID() const { return _id; }
  /// Sets the picture and the text: the text is shown only when not empty, the picture only when
  /// given.
  void SetIcon(std::shared_ptr<const engine::ui::Sprite> img, const std::string& text);
  /// Shows / hides the picture.
  void OpenIcon();
  void HideLogo();
  /// True while the picture is shown.
  bool Shown() const;

  void ReadFields(engine::Fields& fields) override;
};

/// The reel logos of a slot scene.
class PanelLogoManager : public engine::Component {
 public:
  /// The first live manager, or null.
  static PanelLogoManager* Instance();
  /// Shows the logos of a stopped column from the data; nothing without a manager in the scene.
  static void OpenLogoByColumeIfAny(int32_t colume);

  std::vector<engine::Handle<PanelLogo>> _logos;

  /// Shows each logo of `colume` whose data entry is not 0 and hides it when 0; nothing before
  /// data is set.
  void OpenLogoByColume(int32_t colume);
  /// Sets the data list (indexed by logo id).
  void SetData(std::vector<double> data) { _dataList = std::move(data); }
  /// Logs "清掉資訊" and resets the data to `_defaultData`.
  void ClearLogoData();
  /// Hides every logo.
  void HideAllLogo();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::map<int32_t, engine::Handle<PanelLogo>> _idToLogo;
  std::vector<double> _dataList;
  const std::vector<double> _defaultData = std::vector<double>(15, 0.0);
  /// Logo ids already reported outside the data list (each is told once).
  std::set<int32_t> toldOutside_;
};

/// Shows symbol combinations one after the other.
class SlideshowDisplayer : public engine::Component {
 public:
  /// The row's parent and the parents of pooled items.
  engine::Handle<engine::GameObject> _root, _poolPlusRoot, _poolImageRoot;
  /// Seconds each combination is shown.
  float _offsetSeconds = 2;
  /// The plus sign and the symbol picture.
  engine::TemplateRef _plusPrefab, _imagePrefab;
  /// The object name that marks plus signs.
  std::string _plusKey = "Plus";
  /// The combination shown (counted from 0 as it is laid out) and the level of the pictures.
  int32_t _currentIndex = 0;
  int32_t _gameLevel = 0;
  /// The built-in sample.
  std::vector<std::vector<int32_t>> testIcons{{1, 1, 2, 1, 1}, {4, 4, 4}};

  /// Starts a slideshow of `data` (ignored when empty), replacing a running one.
  void OnGetDisplayData(const std::vector<std::vector<int32_t>>& data);
  /// Stores the game level whose pictures are used.
  void OnGameLevelSelected(const int32_t& level) { _gameLevel = level; }
  /// True while a slideshow runs.
  bool Displaying() const { return _displaying.Running(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Routine Display(std::vector<std::vector<int32_t>> data);
  void ReturnAll();
  void Layout(const std::vector<int32_t>& ids);
  engine::GameObject* Take(std::vector<engine::Handle<engine::GameObject>>& pool, const engine::TemplateRef& prefab);

  std::vector<engine::Handle<engine::GameObject>> _poolPlus, _poolImage;
  engine::RoutineHandle _displaying;
  engine::ScopedConnection display_, level_;
};
