/*
 * Turns parsed scene documents into live objects, and clones live objects by rebuilding them from
 * the same document entries. A build runs in a fixed order: the world holds awake back, the object
 * tree is placed and its components are created, then component fields are read, and only then are
 * the roots activated. Reading fields last lets a reference name an object that appears later in
 * the document. Scene loading goes through SceneBuild and the Instantiate functions use
 * SceneBuilder directly, but both follow that order. Each built object carries a record of its ids
 * and component entries, which is what a later clone works from.
 */
#include "engine/scene_data.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_parser.h"
#include "engine/world.h"

namespace engine {
namespace {

// ---- build records kept on the objects ---------------------------------------------------

// The ids of one build of one document: id -> the object made for it.
struct Scope {
  // Owning the document here keeps alive the nodes that component records and pending reads point
  // into.
  std::shared_ptr<const SceneDocument> doc;
  // Holds handles, since an object can be destroyed while its scope lives on; lookups then have a
  // null to test for.
  std::unordered_map<std::string, Handle<GameObject>> ids;
};

// A component made from a document entry.
struct ComponentSource {
  // Clone compares this address with the original's live components and does not read through it.
  const Component* component;  // identity only
  // Points into `scope->doc`, so it is valid as long as `scope` is held.
  const ComponentNode* node;
  std::shared_ptr<Scope> scope;
};

// What an object was built from (GameObject::SourceData): the ids it answers to and the
// components made from data. Cloning rebuilds from it.
struct ObjectSource {
  static constexpr uint64_t kMagic = 0x5343454e45445441ull;  // tags the record as ours
  uint64_t magic = kMagic;
  // One object can answer to several ids: the root of a template instance has its own id in the
  // template's scope and the instance node's id in the outer document's scope.
  std::vector<std::pair<std::shared_ptr<Scope>, std::string>> ids;
  std::vector<ComponentSource> components;
};

// Null means the object has no record from this builder; Clone then copies no ids and treats all
// its components as made without data.
const ObjectSource* SourceOf(const GameObject& object) {
  const auto& data = object.SourceData();
  if (!data) return nullptr;
  const auto* source = static_cast<const ObjectSource*>(data.get());
  return source->magic == ObjectSource::kMagic ? source : nullptr;
}

using scene_detail::LastPart;
using scene_detail::Report;

}  // namespace

// ---- the builder -----------------------------------------------------------------------

/// Makes objects from documents (and clones of objects) with awake held back; see SceneBuild.
class SceneBuilder {
 public:
  // From here until Finish, placing objects and adding components must not run awake, because
  // their fields are still unread.
  SceneBuilder() : world_(World::Current()) { world_.SuspendAwake(); }
  ~SceneBuilder() {
    // Balances the constructor's suspension when a build is abandoned early. No roots are passed,
    // so nothing is activated on this path.
    if (!finished_) Finish({});
  }
  // A copy would resume awake a second time for a single suspension.
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  /// Builds one root node of `doc` (with its own id scope when `scope` is null).
  GameObject* BuildRoot(const std::shared_ptr<const SceneDocument>& doc, const SceneNode& node, Scene* scene,
                        std::shared_ptr<Scope> scope = nullptr) {
    // SceneBuild passes one scope for all roots of a document so that they can refer to each
    // other; a lone template root gets a fresh one.
    if (!scope) scope = std::make_shared<Scope>(Scope{doc, {}});
    // While this document is on the stack, BuildInstance refuses to expand it again inside itself.
    stack_.push_back(doc.get());
    GameObject* root = Build(node, scope, nullptr, scene);
    stack_.pop_back();
    return root;
  }

  /// Clones `original` and its subtree as a root of `scene`.
  GameObject* CloneRoot(const GameObject& original, Scene* scene) {
    // Shared by the whole recursion, so objects that shared a scope in the original subtree share
    // one copied scope in the clone.
    std::unordered_map<const Scope*, std::shared_ptr<Scope>> scopes;
    return Clone(original, nullptr, scene, scopes);
  }

  /// Reads the fields of every component made so far.
  void ReadAllFields() {
    // Taking the list out first means a repeated call does not read the same components twice.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const Pending& p : pending) {
      // Reading an earlier component's fields runs its own code, which may have removed this one.
      Component* c = p.component.Get();
      if (!c) continue;
      const SceneDocument& doc = *p.scope->doc;
      std::shared_ptr<Scope> scope = p.scope;
      // Ids are looked up in the scope the component was built in, so the same id in two instances
      // of a template leads to two different objects. An unknown id gives null.
      RefResolver resolve = [scope](std::string_view id) -> GameObject* {
        auto it = scope->ids.find(std::string(id));
        return it == scope->ids.end() ? nullptr : it->second.Get();
      };
      FieldContext ctx{doc.file, p.node->objectPath, p.node->type, &c->gameObject(), &resolve, &doc.reported};
      Fields fields(p.node->fields, ctx);
      // A failure costs only this component's remaining fields: it is reported, the component
      // stays on its object, and the loop goes on.
      try {
        c->ReadFields(fields);
      } catch (const std::exception& e) {
        Report(doc,
               doc.file + ": " + p.node->objectPath + " " + p.node->type + ": reading the fields failed: " + e.what());
      } catch (...) {
        Report(doc, doc.file + ": " + p.node->objectPath + " " + p.node->type + ": reading the fields failed");
      }
    }
  }

  /// Lets awake run again and activates the given roots (awake and enable, document order).
  void Finish(const std::vector<Handle<GameObject>>& roots) {
    // SceneBuild may activate explicitly and then again from its destructor; the second call must
    // not resume awake again.
    if (finished_) return;
    // Set before activation, because awake code could lead back here.
    finished_ = true;
    world_.ResumeAwake(nullptr);
    if (world_.AwakeSuspended()) return;  // an outer build activates everything it made
    // Awake code of one root may destroy a later one, so each handle is resolved just before use.
    // Roots that are inactive are left without activation.
    for (const auto& h : roots)
      if (GameObject* r = h.Get(); r && r->ActiveInHierarchy()) world_.Activate(*r);
  }

 private:
  // A component that exists but whose fields are unread. `scope` both resolves its ids and keeps
  // `node` alive.
  struct Pending {
    Handle<Component> component;
    const ComponentNode* node;
    std::shared_ptr<Scope> scope;
  };

  // Hands ownership to the world and returns the raw pointer. With a parent, the parent's scene is
  // used and `scene` is ignored.
  GameObject* Place(std::unique_ptr<GameObject> obj, GameObject* parent, Scene* scene) {
    GameObject* raw = obj.get();
    world_.PlaceRoot(std::move(obj), parent ? parent->scene() : scene);
    // Local values from the document are already relative to the parent, so they must stay as they
    // are instead of being recomputed to hold a world pose.
    if (parent) raw->transform().SetParent(&parent->transform(), false);
    return raw;
  }

  // Returns the same record on repeated calls. A template root needs this: its own node adds to
  // the record first, and the instance node adds to it afterwards.
  std::shared_ptr<ObjectSource> SourceFor(GameObject* obj) {
    auto& s = sources_[obj];
    if (!s) {
      s = std::make_shared<ObjectSource>();
      // The object shares this pointer, so entries appended later in the build show up in its
      // source data.
      obj->SetSourceData(s);
    }
    return s;
  }

  void Name(const std::shared_ptr<Scope>& scope, const std::string& id, GameObject* obj) {
    if (id.empty()) return;
    // If an id occurs twice in one scope, the later object wins for references; the earlier one
    // still lists the id in its own record.
    scope->ids[id] = Handle<GameObject>(obj);
    SourceFor(obj)->ids.emplace_back(scope, id);
  }

  void AddComponents(const std::vector<ComponentNode>& list, const std::shared_ptr<Scope>& scope, GameObject* obj) {
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (const ComponentNode& node : list) {
      std::unique_ptr<Component> made = registry.Make(node.type);
      if (!made) {
        // Make gives null both for an unregistered type and for a registered one that cannot be
        // created; Find tells them apart for the message. Either way the object keeps its other
        // components.
        const bool known = registry.Find(node.type) != nullptr;
        Report(*scope->doc, scope->doc->file + ": " + node.objectPath + ": " +
                                (known ? "component type \"" + node.type + "\" cannot be created (abstract base)"
                                       : "unknown component type \"" + node.type + "\""));
        continue;
      }
      Component* c = obj->AddComponentRaw(std::move(made));
      if (!node.enabled) c->SetEnabled(false);
      SourceFor(obj)->components.push_back({c, &node, scope});
      pending_.push_back({Handle<Component>(c), &node, scope});
    }
  }

  // Builds depth first, parent before children. Components are only created and queued here, so a
  // component may refer to a child that does not exist yet.
  GameObject* Build(const SceneNode& node, const std::shared_ptr<Scope>& scope, GameObject* parent, Scene* scene) {
    if (!node.templatePath.empty()) return BuildInstance(node, scope, parent, scene);
    auto obj = std::make_unique<GameObject>(node.name);
    if (node.tag) obj->SetTag(*node.tag);
    if (node.layer) obj->SetLayer(*node.layer);
    if (!node.active) obj->SetActive(false);
    Transform& t = obj->transform();
    t.localPosition = node.position;
    t.localRotation = node.rotation;
    t.localScale = node.scale;
    if (node.rect) t.Rect() = *node.rect;
    GameObject* raw = Place(std::move(obj), parent, scene);
    SourceFor(raw);
    Name(scope, node.id, raw);
    AddComponents(node.components, scope, raw);
    for (const SceneNode& child : node.children) Build(child, scope, raw, scene);
    return raw;
  }

  // Expands the template's first root, then layers the instance node on top: overrides, id, extra
  // components, extra children. A template that cannot be expanded is replaced by an empty object,
  // so the node's own children still have a parent.
  GameObject* BuildInstance(const SceneNode& node, const std::shared_ptr<Scope>& scope, GameObject* parent,
                            Scene* scene) {
    const SceneDocument& outer = *scope->doc;
    bool missing = false;
    std::shared_ptr<const SceneDocument> doc = SceneData::LoadDocument(node.templatePath, &missing);
    GameObject* raw = nullptr;
    const std::string place = outer.file + ": " + node.path + ": template \"" + node.templatePath + "\"";
    if (!doc) {
      Report(outer, place + (missing ? " not found" : " could not be read"));
    } else if (std::find(stack_.begin(), stack_.end(), doc.get()) != stack_.end()) {
      Report(outer, place + " contains itself; not expanded");
    } else if (doc->roots.empty()) {
      Report(outer, place + " has no object");
    } else {
      if (doc->roots.size() > 1)
        Report(*doc, doc->file + ": a template has one root object; only \"" + doc->roots.front().name + "\" is used");
      stack_.push_back(doc.get());
      // A new scope per instance keeps the template's ids apart from the outer document's and from
      // other instances of the same template.
      raw = Build(doc->roots.front(), std::make_shared<Scope>(Scope{doc, {}}), parent, scene);
      stack_.pop_back();
    }
    const NodeOverrides& ov = node.overrides;
    if (!raw) {
      // Keep the place in the tree: the overrides, components and children still load.
      raw = Place(std::make_unique<GameObject>(ov.name ? *ov.name : LastPart(node.templatePath)), parent, scene);
      SourceFor(raw);
    }
    if (ov.name) raw->SetName(*ov.name);
    if (ov.tag) raw->SetTag(*ov.tag);
    if (ov.layer) raw->SetLayer(*ov.layer);
    Transform& t = raw->transform();
    if (ov.position) t.localPosition = *ov.position;
    if (ov.rotation) t.localRotation = *ov.rotation;
    if (ov.scale) t.localScale = *ov.scale;
    // Applied member by member, so a rect override that sets only the pivot keeps the template's
    // anchors and size.
    if (ov.hasRect) {
      RectData& r = t.Rect();
      if (ov.rect.anchorMin) r.anchorMin = *ov.rect.anchorMin;
      if (ov.rect.anchorMax) r.anchorMax = *ov.rect.anchorMax;
      if (ov.rect.anchoredPosition) r.anchoredPosition = *ov.rect.anchoredPosition;
      if (ov.rect.sizeDelta) r.sizeDelta = *ov.rect.sizeDelta;
      if (ov.rect.pivot) r.pivot = *ov.rect.pivot;
    }
    if (ov.active) raw->SetActive(*ov.active);
    // Uses the outer scope, so the outer document reaches the instance's root by the instance
    // node's id, while the template's own components still find it by the id it has there.
    Name(scope, node.id, raw);
    // These components come from the outer document, so their references resolve against outer
    // ids, not the template's.
    AddComponents(node.components, scope, raw);
    for (const SceneNode& child : node.children) Build(child, scope, raw, scene);
    return raw;
  }

  std::shared_ptr<Scope> MapScope(const std::shared_ptr<Scope>& old,
                                  std::unordered_map<const Scope*, std::shared_ptr<Scope>>& scopes) {
    // The first request inserts a null entry and fills it; later requests for the same scope get
    // that copy. With ids a (outside the subtree) and b (inside), the copy ends with a on the
    // original object and b on the clone.
    auto& mapped = scopes[old.get()];
    // A copy keeps the ids outside the cloned tree pointing at the originals; the cloned
    // objects then take over their own ids.
    if (!mapped) mapped = std::make_shared<Scope>(*old);
    return mapped;
  }

  // Name, tag, layer, active state and transform come from the live original, but component fields
  // are read again from the document entry, so values changed at run time are not carried over. A
  // component without an entry is made new and takes over only its enabled state.
  GameObject* Clone(const GameObject& original, GameObject* parent, Scene* scene,
                    std::unordered_map<const Scope*, std::shared_ptr<Scope>>& scopes) {
    auto obj = std::make_unique<GameObject>(original.Name());
    obj->SetTag(original.Tag());
    obj->SetLayer(original.Layer());
    if (!original.ActiveSelf()) obj->SetActive(false);
    const Transform& from = original.transform();
    Transform& to = obj->transform();
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
    if (const RectData* r = from.RectOrNull()) to.Rect() = *r;
    GameObject* raw = Place(std::move(obj), parent, scene);
    auto source = SourceFor(raw);
    const ObjectSource* old = SourceOf(original);
    if (old)
      for (const auto& [scope, id] : old->ids) {
        auto mapped = MapScope(scope, scopes);
        // The whole subtree takes over its ids before ReadAllFields runs, so references within the
        // subtree reach clones whatever the order of the objects.
        mapped->ids[id] = Handle<GameObject>(raw);
        source->ids.emplace_back(mapped, id);
      }
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (const auto& c : original.Components()) {
      if (!c || !c->IsAlive()) continue;
      const ComponentSource* data = nullptr;
      if (old)
        for (const auto& cs : old->components)
          if (cs.component == c.get()) {
            data = &cs;
            break;
          }
      const std::string type = data ? data->node->type : c->TypeName();
      std::unique_ptr<Component> made = registry.Make(type);
      if (!made) {
        log::Error("[Scene] cannot clone component {} of \"{}\": the type is not registered", type, original.Name());
        continue;
      }
      Component* copy = raw->AddComponentRaw(std::move(made));
      if (!c->Enabled()) copy->SetEnabled(false);
      if (data) {
        auto mapped = MapScope(data->scope, scopes);
        // Points at the same document node as the original's record, so a clone can itself be
        // cloned in the same way.
        source->components.push_back({copy, data->node, mapped});
        pending_.push_back({Handle<Component>(copy), data->node, mapped});
      }
    }
    for (int i = 0; i < original.ChildCount(); ++i)
      if (GameObject* child = original.Child(i)) Clone(*child, raw, scene, scopes);
    return raw;
  }

  World& world_;
  bool finished_ = false;
  // Documents being expanded, outermost first; each push is paired with a pop around one Build
  // call.
  std::vector<const SceneDocument*> stack_;
  std::vector<Pending> pending_;
  std::unordered_map<GameObject*, std::shared_ptr<ObjectSource>> sources_;
};

// ---- TemplateRef -------------------------------------------------------------------------

TemplateRef TemplateRef::FromDocument(std::shared_ptr<const SceneDocument> document) {
  TemplateRef ref;
  // The document's file name stands in as the path, which equality compares; the document itself
  // is kept, so Document() does not load it.
  if (document) ref.path_ = document->file;
  ref.doc_ = std::move(document);
  return ref;
}

std::shared_ptr<const SceneDocument> TemplateRef::Document() const {
  // Loaded on first use and then kept. A failed load leaves `doc_` null, so the next call tries
  // again.
  if (!doc_ && !path_.empty()) doc_ = SceneData::LoadDocument(path_);
  return doc_;
}

bool TemplateRef::operator==(const TemplateRef& other) const {
  if (path_ != other.path_) return false;
  // Equal non-empty paths are enough, whether or not either document is loaded yet. Without paths,
  // both must hold the same document, so two empty references are equal.
  return !path_.empty() || doc_ == other.doc_;
}

std::string TemplateRef::Name() const {
  // May load the document. A root that is itself a template instance has its name in the
  // overrides, so it is handled apart from a plain node.
  if (auto doc = Document(); doc && !doc->roots.empty()) {
    const SceneNode& root = doc->roots.front();
    if (!root.templatePath.empty()) return root.overrides.name ? *root.overrides.name : LastPart(root.templatePath);
    return root.name;
  }
  return LastPart(path_);
}

// Null and an empty string both clear the reference and succeed. On failure `out` keeps its former
// value.
bool Fields::ReadTemplate(const nlohmann::json& value, TemplateRef& out, const std::string& where) {
  if (value.is_null()) {
    out = TemplateRef();
    return true;
  }
  const nlohmann::json* path = &value;
  if (value.is_object()) {
    auto it = value.find("template");
    // An object without the "template" key ends up as a null path and fails below like any wrongly
    // typed value.
    path = it == value.end() ? nullptr : &*it;
  }
  if (!path || !path->is_string()) return Fail(where, "a template path or {\"template\": path}", value);
  const std::string& text = path->get_ref<const std::string&>();
  if (text.empty()) {
    out = TemplateRef();
    return true;
  }
  bool missing = false;
  auto doc = SceneData::LoadDocument(text, &missing);
  if (!doc) {
    Error(where, "template \"" + text + (missing ? "\" not found" : "\" could not be read"));
    return false;
  }
  TemplateRef ref(text);
  // Keeping the loaded document spares the first instantiation another load.
  ref.doc_ = std::move(doc);
  out = std::move(ref);
  return true;
}

// ---- SceneBuild ------------------------------------------------------------------------

SceneBuild::SceneBuild(std::shared_ptr<const SceneDocument> document, Scene* scene)
    : builder_(std::make_unique<SceneBuilder>()) {
  // A null document gives a build with no roots, which still holds awake back until Activate.
  if (document) {
    auto scope = std::make_shared<Scope>(Scope{document, {}});
    for (const SceneNode& node : document->roots)
      roots_.emplace_back(builder_->BuildRoot(document, node, scene, scope));
  }
  // Runs after all roots exist, so a component in the first root can refer to an object in the
  // last. Awake is still held when the constructor returns, which lets the caller adjust the roots
  // first.
  builder_->ReadAllFields();
}

SceneBuild::~SceneBuild() { Activate(); }

std::vector<GameObject*> SceneBuild::Roots() const {
  std::vector<GameObject*> out;
  // Roots destroyed since the build are left out, so the result can be shorter than the document's
  // root list.
  for (const auto& h : roots_)
    if (GameObject* r = h.Get()) out.push_back(r);
  return out;
}

void SceneBuild::Activate() {
  if (builder_) builder_->Finish(roots_);
}

std::string SceneData::ScenePath(std::string_view name) { return "Scenes/" + std::string(name); }

Scene* SceneData::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (name.empty()) {
    log::Error("[Scene] cannot load a scene without a name");
    return nullptr;
  }
  bool missing = false;
  auto doc = LoadDocument(ScenePath(name), &missing);
  if (!doc) {
    // A broken document has already been reported with its file, line and column.
    if (missing) log::Error("[Scene] scene \"{}\" not found ({}.json)", name, ScenePath(name));
    return nullptr;
  }
  return LoadScene(doc, std::string(name), mode);
}

Scene* SceneData::LoadScene(const std::shared_ptr<const SceneDocument>& document, std::string name,
                            LoadSceneMode mode) {
  World& world = World::Current();
  Scene* scene = world.CreateScene(std::move(name));
  // The new scene exists and is made active before the others are unloaded, and the old scenes are
  // unloaded before any new object is built. In other modes the active scene is not changed here.
  if (mode == LoadSceneMode::Single) {
    world.SetActiveScene(scene);
    UnloadAllScenesExcept(scene);
  }
  // The build's destructor on the next line activates the objects, and their awake code may unload
  // this very scene. The result is then null.
  Handle<Scene> alive(scene);
  { SceneBuild build(document, scene); }
  return alive.Get();
}

void SceneData::UnloadAllScenesExcept(Scene* keep) {
  World& world = World::Current();
  for (Scene* s : world.LoadedScenes())
    if (s != keep) world.UnloadScene(s);
}

bool SceneData::UnloadScene(std::string_view name) {
  World& world = World::Current();
  Scene* scene = world.FindScene(name);
  if (!scene) {
    log::Error("[Scene] cannot unload scene \"{}\": it is not loaded", name);
    return false;
  }
  return world.UnloadScene(scene);
}

bool SceneData::UnloadScene(Scene* scene) {
  if (!scene || !scene->IsLoaded()) {
    log::Error("[Scene] cannot unload a scene that is not loaded");
    return false;
  }
  return World::Current().UnloadScene(scene);
}

// ---- instantiation ---------------------------------------------------------------------

namespace {

GameObject* InstantiateTemplate(const TemplateRef& original, Transform* parent, bool worldPositionStays,
                                bool inactive) {
  if (original.Empty()) {
    log::Error("[Scene] cannot instantiate: no template given");
    return nullptr;
  }
  auto doc = original.Document();
  if (!doc) {
    log::Error("[Scene] cannot instantiate template \"{}\": not found or unreadable", original.Path());
    return nullptr;
  }
  if (doc->roots.empty()) {
    Report(*doc, "[Scene] cannot instantiate template \"" + doc->file + "\": it has no object");
    return nullptr;
  }
  if (doc->roots.size() > 1)
    Report(*doc, doc->file + ": a template has one root object; only \"" + doc->roots.front().name + "\" is used");
  World& world = World::Current();
  SceneBuilder builder;
  // Built as a root of the active scene and parented only after its fields are read.
  GameObject* root = builder.BuildRoot(doc, doc->roots.front(), world.ActiveScene());
  builder.ReadAllFields();
  Handle<GameObject> handle(root);
  // The document's pose is the world pose at this point. With `worldPositionStays` it is kept as
  // such; otherwise the same numbers become local to `parent`.
  if (parent) root->transform().SetParent(parent, worldPositionStays);
  // Must come before Finish, which skips inactive roots; that is what keeps awake from running on
  // the new object.
  if (inactive) root->SetActive(false);
  builder.Finish({handle});
  // Awake code may have destroyed the object, so the raw `root` pointer must not be returned.
  return handle.Get();
}

}  // namespace

GameObject* Instantiate(const TemplateRef& original, Transform* parent, bool worldPositionStays) {
  return InstantiateTemplate(original, parent, worldPositionStays, false);
}

GameObject* InstantiateInactive(const TemplateRef& original, Transform* parent, bool worldPositionStays) {
  return InstantiateTemplate(original, parent, worldPositionStays, true);
}

// The clone starts as a root, without the original's parent. Take an original at local x = 2 under
// an unrotated, unscaled parent at x = 10: with `keepWorld` the clone is put at world x = 12,
// without it the clone keeps x = 2, relative to the new parent if there is one.
GameObject* Instantiate(const GameObject& original, Transform* parent, bool keepWorld) {
  World& world = World::Current();
  const Vec3 worldPosition = original.transform().Position();
  const Quat worldRotation = original.transform().Rotation();
  const Vec3 worldScale = original.transform().LossyScale();
  SceneBuilder builder;
  GameObject* root = builder.CloneRoot(original, world.ActiveScene());
  builder.ReadAllFields();
  Handle<GameObject> handle(root);
  if (keepWorld) {
    // As a root its local pose is its world pose; re-parenting below keeps it.
    Transform& t = root->transform();
    t.localPosition = worldPosition;
    t.localRotation = worldRotation;
    t.localScale = worldScale;
  }
  // Follows the pose change above, since keeping the world pose only works once the root already
  // has it.
  if (parent) root->transform().SetParent(parent, keepWorld);
  builder.Finish({handle});
  return handle.Get();
}

}  // namespace engine
