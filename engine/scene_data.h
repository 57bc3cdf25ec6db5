#pragma once
// Scenes and object templates as data: JSON documents describing object trees, loaded from the
// built-in resources (engine/resources.h).
//
// ---- Document format ---------------------------------------------------------------------
// A scene file ("Scenes/<name>.json") and a template file have the same form:
//   {
//     "name": "Lobby",                 // optional, informative
//     "objects": [ <object>, ... ]     // the root objects, in order
//   }
// A template has one root object; its file may also be that object alone ({"name": ...}).
// Comments (// and /* */) are allowed in the files.
//
// An object:
//   {
//     "name": "Button",                // default "GameObject"
//     "id": "okButton",                // optional, document-local (string or integer), for refs
//     "tag": "Untagged", "layer": 5,   // optional
//     "active": true,                  // optional, default true (the object's own flag)
//     "transform": {"position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z]},
//                                      // local values; rotation in Euler degrees (or a
//                                      // quaternion [x, y, z, w]); all optional
//     "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "anchoredPosition": [x, y],
//              "sizeDelta": [w, h], "pivot": [x, y]},   // optional: an interface object
//     "components": [ {"type": "TypeName", "enabled": true, "fields": { ... }} ],
//     "children": [ <object>, ... ]
//   }
// A nested template instance:
//   {
//     "template": "Templates/Coin",    // resource path of another template
//     "id": "coin",                    // optional: names the instance's root in this document
//     "overrides": {"name": "Coin1", "active": false, "tag": "Coin", "layer": 2,
//                   "transform": {"position": [1, 0, 0]}, "rect": {"sizeDelta": [40, 40]}},
//     "components": [ ... ],           // optional: added to the instance's root
//     "children": [ ... ]              // optional: added under the instance's root
//   }
// On a template instance the instance's own values come from the template's root, changed only
// by "overrides" (name, active, tag, layer, transform and rect keys, each optional).
//
// Field values are read by the component's ReadFields (engine/fields.h). Object references are
// {"ref": "<id>"}; component references {"ref": "<id>", "component": "TypeName"} (or {"ref": id}
// read into a Handle<C>: the first C on that object). Ids are local to one document: a nested
// template's objects have their own ids, which its parent document cannot name (only the
// instance's root, through the instance node's "id"). References are resolved after every
// object of the document exists, so they may point forward.
//
// ---- Loading -----------------------------------------------------------------------------
// A build makes every object and component with awake held back (World::SuspendAwake), then
// reads every component's fields, then runs awake and enable in document order (pre-order,
// components in order), as the platform does: when the first awake handler runs, every object
// of the document exists and has its fields. Start runs on the next frame as usual.
//
// Bad data never stops a load: a malformed document logs one line with the file, line and
// column and loads nothing; a bad object, component entry or value, an unknown component type
// or a missing template logs one line naming the file and the place, and everything else loads
// (a missing template leaves an empty object in its place, keeping its overrides, components
// and children). Each such line is written once per document, however often it is loaded.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Scene;
class SceneBuilder;

/// How a scene load treats the scenes already loaded.
enum class LoadSceneMode { Single, Additive };

/// One component entry of an object in a document.
struct ComponentNode {
  std::string type;
  bool enabled = true;
  /// The "fields" object (empty object when none).
  nlohmann::json fields = nlohmann::json::object();
  /// Path of the owning object in the document, for error lines.
  std::string objectPath;
};

/// Rect values that a template instance overrides (each optional).
struct RectOverrides {
  std::optional<Vec2> anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
};

/// The values a template instance changes on its root.
struct NodeOverrides {
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
  RectOverrides rect;
  bool hasRect = false;
};

/// One object of a document (or a nested template instance when templatePath is set).
struct SceneNode {
  std::string name = "GameObject";
  std::string id;
  std::optional<std::string> tag;
  std::optional<int> layer;
  bool active = true;
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  std::optional<RectData> rect;
  std::vector<ComponentNode> components;
  std::vector<SceneNode> children;
  /// Resource path of the nested template; empty for a plain object.
  std::string templatePath;
  NodeOverrides overrides;
  /// Path of the object in the document ("Canvas/Panel/Button"), for error lines.
  std::string path;
};

/// A parsed scene or template document (immutable once parsed, shared by every build).
struct SceneDocument {
  /// The file it came from ("Scenes/Lobby.json"), used in error lines.
  std::string file;
  std::string name;
  std::vector<SceneNode> roots;
  /// Error lines already written for this document (each is written once).
  mutable std::set<std::string> reported;
};

/// The outcome of SceneData::Parse: a document, or the reason it could not be read.
struct ParseResult {
  std::shared_ptr<const SceneDocument> document;
  std::string error;
  explicit operator bool() const { return document != nullptr; }
};

/// A reference to an object template by resource path; the template is parsed once and cached.
/// In data: "Templates/Coin" or {"template": "Templates/Coin"}.
class TemplateRef {
 public:
  TemplateRef() = default;
  /// A reference to the template at a resource path (loaded on first use).
  explicit TemplateRef(std::string path) : path_(std::move(path)) {}
  /// A reference to an already parsed document (code-made templates, tests).
  static TemplateRef FromDocument(std::shared_ptr<const SceneDocument> document);

  const std::string& Path() const { return path_; }
  bool Empty() const { return path_.empty() && !doc_; }
  explicit operator bool() const { return !Empty(); }
  /// The parsed template, or nullptr when it is missing or broken (nothing is logged here).
  std::shared_ptr<const SceneDocument> Document() const;
  /// The name of the template's root object (pools key objects by it); the last part of the
  /// path when the template cannot be loaded.
  std::string Name() const;
  /// Same path (or, for refs made from a document without a path, the same document).
  bool operator==(const TemplateRef& other) const;

 private:
  friend class Fields;
  std::string path_;
  mutable std::shared_ptr<const SceneDocument> doc_;
};

/// A document being built into a scene with awake held back. When the constructor returns,
/// every object exists and has its fields; Activate (or the destructor) runs awake and enable.
/// While a build is open, awake is held for every new object in the world, so activate in the
/// same frame (the asynchronous loader builds and activates when activation is allowed).
class SceneBuild {
 public:
  SceneBuild(std::shared_ptr<const SceneDocument> document, Scene* scene);
  ~SceneBuild();
  SceneBuild(const SceneBuild&) = delete;
  SceneBuild& operator=(const SceneBuild&) = delete;

  /// The root objects made, in document order (those still alive).
  std::vector<GameObject*> Roots() const;
  /// Runs awake and enable for the built objects (once).
  void Activate();

 private:
  std::unique_ptr<SceneBuilder> builder_;
  std::vector<Handle<GameObject>> roots_;
};

/// Scene and template documents: parsing, the document cache, scene loading and unloading.
class SceneData {
 public:
  SceneData() = delete;

  /// Parses a document. A malformed document gives no document and the reason (also logged,
  /// with the file, line and column); problems inside a well-formed document are logged one line
  /// each and the bad parts skipped.
  static ParseResult Parse(std::string_view text, std::string fileName);
  /// The document at a resource path, parsed once and cached; nullptr when missing (nothing
  /// logged; `missing` set) or broken (its problems were logged when it was parsed).
  static std::shared_ptr<const SceneDocument> LoadDocument(std::string_view path, bool* missing = nullptr);
  /// Parses `text` and caches it under `path` as if it had been read from the resources.
  static std::shared_ptr<const SceneDocument> AddDocument(std::string path, std::string_view text);
  /// Forgets every cached document.
  static void ClearCache();
  /// Forgets the cached documents that nothing else holds and that can be read again from the
  /// resources (a document added from text stays); returns how many went.
  static std::size_t ReleaseUnreferenced();

  /// The resource path of a scene by name: "Scenes/<name>" (".json" is found by the resources).
  static std::string ScenePath(std::string_view name);
  /// Loads "Scenes/<name>.json" into a new scene. Single mode first unloads every loaded scene
  /// but the persistent one and makes the new scene active; additive mode keeps the others and
  /// the active scene. Returns the scene, or nullptr with one error line (nothing is unloaded
  /// when the document cannot be read).
  static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads an already parsed document as a scene named `name` (the asynchronous loader).
  static Scene* LoadScene(const std::shared_ptr<const SceneDocument>& document, std::string name,
                          LoadSceneMode mode = LoadSceneMode::Single);
  /// Unloads every loaded scene except `keep` (the persistent scene always stays).
  static void UnloadAllScenesExcept(Scene* keep);
  /// Unloads a loaded scene by name (the first with that name); false with an error line when
  /// none is loaded.
  static bool UnloadScene(std::string_view name);
  static bool UnloadScene(Scene* scene);
};

/// Instantiates a template: a new tree under `parent` (nullptr: a root of the active scene).
/// With worldPositionStays the template root's transform is its world pose, otherwise its local
/// pose under `parent`. Awake and enable have run when the new root is active in the hierarchy.
/// Returns the new root, or nullptr with one error line when the template cannot be loaded.
GameObject* Instantiate(const TemplateRef& original, Transform* parent = nullptr, bool worldPositionStays = false);

/// As Instantiate, but the new root is inactive (nothing has awoken): the caller attaches data,
/// then activates it.
GameObject* InstantiateInactive(const TemplateRef& original, Transform* parent = nullptr,
                                bool worldPositionStays = false);

// engine::Instantiate(const GameObject&, Transform*, bool) (declared in engine/object.h) is
// implemented with the loader. A clone carries:
//   - the original's subtree as it is now (children added at run time included, destroyed
//     ones not), with each object's name, tag, layer, own active flag, local transform and
//     rect copied from the original;
//   - every component of each object, in order: components built from data are made afresh
//     from their data (the fields as the data gives them, not as the original holds them now;
//     references to objects inside the cloned tree point into the clone, references outside it
//     keep pointing at the originals); components added at run time are default-made through
//     the registry by type name, with no field values; each keeps the original's enabled flag.
//     A component whose type is not registered is left out with an error line;
//   - nothing of the components' run-time state, routines or run-time event listeners.
// The clone's name is the original's (no suffix). With keepWorld the clone takes the
// original's world pose under `parent`, otherwise its local pose.

}  // namespace engine
