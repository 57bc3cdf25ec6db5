#pragma once
// Interface building blocks of the lobby panels: the live-row list of the recycling scroll view
// (LoopScrollRectContent) and the base of its rows (LoopScrollRectBaseItem), tabs that change
// their looks when selected (HighLightTab), a row of page dots (UIIndexState), a cycle of named
// states with event lists (StateSwitchObject) and a colour switch for several graphics
// (ColorSwitchComponent). The ID-toggle pair of the language panel (IDToggleSet) lives with the
// localised components (framework/localisation/localised_components.h).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/recycling_scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/input_relays.h"

/// Base of the rows of a recycling scroll view (the mailbox rows derive from it).
class LoopScrollRectBaseItem : public engine::Component {
 public:
  /// The row's own rectangle.
  engine::Transform& RectTransform() const { return transform(); }
};

/// The live rows of a recycling scroll view, in on-screen order (first = nearest the start).
class LoopScrollRectContent : public engine::Component, public engine::ui::IRecyclingRows {
 public:
  /// The live rows; no row twice.
  std::vector<engine::Handle<LoopScrollRectBaseItem>> Children;

  int ChildCount() const { return static_cast<int>(Children.size()); }
  /// The content's rectangle.
  engine::Transform& RectTransform() const { return transform(); }
  /// Appends a row (a row already listed logs an error and changes nothing).
  void AddItem(LoopScrollRectBaseItem* target);
  /// Inserts a row at the front (a row already listed logs an error and changes nothing).
  void InsertAtFirst(LoopScrollRectBaseItem* target);
  /// The row at `index`, or nullptr with an error line when there is none.
  LoopScrollRectBaseItem* GetChild(int index);
  /// Removes and returns the row at `index`, or nullptr with an error line when there is none.
  /// The row's object is not touched.
  LoopScrollRectBaseItem* RemoveChild(int index);

  void OnRowAdded(engine::GameObject& row, bool atStart) override;
  void OnRowRemoved(int position) override;

 private:
  bool Has(const LoopScrollRectBaseItem* target) const;
};

/// A toggle tab that changes picture, colours, parent and dependent objects when selected.
class HighLightTab : public engine::Component {
 public:
  /// An object shown while the tab is selected (ActiveOnEnable) or while it is free.
  struct UITabItem {
    engine::Handle<engine::GameObject> Object;
    bool ActiveOnEnable = true;
    void ReadFields(engine::Fields& fields);
  };
  /// This tab's own looks.
  struct CustomTabData {
    engine::Color OnSelectedOutLineColor{1, 1, 1, 1}, OnSelectedTextColor{1, 1, 1, 1},
        OnSelectedSpriteColor{1, 1, 1, 1};
    std::shared_ptr<const engine::ui::Sprite> OnSelectedSprite, OnSelectedTextSprite;
    engine::Color OnFreeOutLineColor{1, 1, 1, 1}, OnFreeTextColor{1, 1, 1, 1}, OnFreeSpriteColor{1, 1, 1, 1};
    std::shared_ptr<const engine::ui::Sprite> OnFreeSprite, OnFreeTextSprite;
    std::string TabName;
    std::vector<UITabItem> Items;
    void ReadFields(engine::Fields& fields);
  };

  engine::Handle<engine::GameObject> _onSelectedRoot;
  engine::Handle<engine::GameObject> _onFreeRoot;
  engine::Handle<engine::ui::Toggle> _toggle;
  engine::Handle<engine::ui::Image> _tabImage;
  engine::Handle<engine::ui::Image> _tabTextImage;
  /// Take the background sprites from the shared tab configuration.
  bool _loadConfig = true;
  engine::Handle<engine::ui::Text> _tabText;
  CustomTabData _customizeData;

  /// Sets the caption's text when the tab has a caption.
  void UpdateTabText(const std::string& tabName);
  /// Applies the selected or free look (the toggle's value-changed listener).
  void OnTogglePress(bool isOn);
  /// Puts the tab under its free root and attaches the listener.
  void InitToggle();
  /// Detaches the listener.
  void DisposeToggle();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Reparent(engine::GameObject* root);
  engine::Callback<const nlohmann::json&> listener_;
};

/// A row of page dots with one highlighted.
class UIIndexState : public engine::Component {
 public:
  std::shared_ptr<const engine::ui::Sprite> _notSelectedSprite, _selectedSprite;
  /// Parent of the dots.
  engine::Handle<engine::GameObject> _root;
  /// The layout container rebuilt after the dots change.
  engine::Handle<engine::GameObject> _rootRect;
  /// The dot template (an object in the scene).
  engine::Handle<engine::ui::Image> _indexItem;
  /// Every dot made so far, shown or hidden.
  std::vector<engine::Handle<engine::ui::Image>> _items;

  /// SpawnIndexItems(total) then ShowHighLight(currentIndex).
  void UpdateState(int currentIndex, int total);
  /// Shows exactly `count` dots (making the missing ones; surplus dots are hidden, not destroyed).
  void SpawnIndexItems(int count);
  /// Highlights dot `currentIndex` (nothing when it is past the dots made).
  void ShowHighLight(int currentIndex);
  void ReadFields(engine::Fields& fields) override;
};

/// A cycle of named states, each with a scene event list.
class StateSwitchObject : public engine::Component {
 public:
  std::vector<ButtonState> _states;

  /// The state the next OnTrigger invokes.
  int CurrentIndex() const { return _currentIndex; }
  /// Stores v (v mod the state count when v is at least the count).
  void SetCurrentIndex(int v);
  /// Selects state `index`, then OnTrigger.
  void Trigger(int index);
  /// Invokes the current state's event list, then advances.
  void OnTrigger();
  void ReadFields(engine::Fields& fields) override;

 private:
  int _currentIndex = 0;
};

/// Recolours a set of graphics from a colour list by index.
class ColorSwitchComponent : public engine::Component {
 public:
  std::vector<engine::Color> _colorList;
  std::vector<engine::Handle<engine::ui::Graphic>> _graphics;

  /// Gives every graphic `_colorList[index]`.
  void UpdateColor(int index);
  void ReadFields(engine::Fields& fields) override;
};

/// Registers the list, tab and switch component types.
void RegisterListTypes();
