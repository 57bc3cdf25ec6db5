// Scene documents: the JSON text of a scene or template read into its node tree (objects,
// components and their fields, template uses with overrides; one error line per broken entry,
// which is skipped), and the cache of documents loaded by resource path.
#include "engine/scene_parser.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/fields.h"
#include "engine/json_error.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace scene_detail {

// The whole text of the line is the key: insert reports true only the first time, so a repeat is
// dropped. The set is mutable, which lets a const document shared by many builds record its lines.
void Report(const SceneDocument& doc, const std::string& line) {
  if (doc.reported.insert(line).second) log::Error(line);
}

// "Templates/Coin" gives "Coin"; a path without a slash comes back whole.
std::string LastPart(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace scene_detail

namespace {

using scene_detail::LastPart;
using scene_detail::Report;

// Parsed documents and failed paths, both keyed by the path exactly as the caller wrote it.
// "Scenes/Lobby" and "Scenes/Lobby.json" are therefore separate entries.
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<const SceneDocument>> documents;
  // Paths that could not be read or parsed. LoadDocument does not try them again until AddDocument
  // succeeds for the path or ClearCache runs.
  std::unordered_set<std::string> broken;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// ---- parsing ---------------------------------------------------------------------------

class Parser {
 public:
  // Use one parser per document: it keeps a reference to the document, which must outlive it, and
  // its id set covers the whole tree.
  explicit Parser(SceneDocument& doc) : doc_(doc) {}

  // Parses one object node found at `where` (for lines about a node without a usable name)
  // below `parentPath`. False when the node is skipped.
  bool Node(const nlohmann::json& j, const std::string& parentPath, const std::string& where, SceneNode& out) {
    if (!j.is_object()) {
      Line(where + ": expected an object, got " + Fields::Show(j));
      return false;
    }
    const bool isTemplate = j.contains("template");
    if (isTemplate) {
      const auto& t = j["template"];
      if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
        Line(where + ": \"template\" must be a resource path, got " + Fields::Show(t));
        return false;
      }
      out.templatePath = t.get<std::string>();
    }
    // The name makes the path used in every later line about this node.
    if (auto n = j.find("name"); n != j.end()) {
      // A name of the wrong type is reported and the default stays. The line is located by
      // `where`, since the node's path is not known yet.
      if (n->is_string()) out.name = n->get<std::string>();
      else Line(where + " GameObject.name: expected a string, got " + Fields::Show(*n));
    }
    // A template instance is named in error lines by its overriding name, or else by the last part
    // of the template path. Under "Canvas", "Templates/Coin" gives "Canvas/Coin", and with the
    // override "Coin1" it gives "Canvas/Coin1".
    std::string own = out.name;
    if (isTemplate) {
      own = LastPart(out.templatePath);
      if (auto o = j.find("overrides"); o != j.end() && o->is_object())
        if (auto n = o->find("name"); n != o->end() && n->is_string()) own = n->get<std::string>();
    }
    out.path = parentPath.empty() ? own : parentPath + "/" + own;

    FieldContext ctx{doc_.file, out.path, "GameObject", nullptr, nullptr, &doc_.reported};
    Fields f(j, ctx);
    // Integers are turned into text, so 7 and "7" are the same id. A duplicate costs the later
    // object its id but not its place in the tree; parents are read before their children, so a
    // parent's id wins.
    if (const auto* id = f.Raw("id")) {
      std::string text;
      if (id->is_string()) text = id->get<std::string>();
      else if (id->is_number_integer() || id->is_number_unsigned()) text = id->dump();
      else f.Error("id", "expected a string or an integer, got " + Fields::Show(*id));
      if (!text.empty()) {
        if (ids_.insert(text).second) out.id = text;
        else f.Error("id", "duplicate id \"" + text + "\" (the first object with it keeps it)");
      }
    }
    if (isTemplate) {
      for (const char* key : {"name", "tag", "layer", "active", "transform", "rect"})
        if (j.contains(key)) f.Error(key, "ignored on a template instance (put it in \"overrides\")");
      if (const auto* o = f.Raw("overrides")) Overrides(*o, out);
    } else {
      std::string tag;
      // Set only when a value was read, so the build can tell an absent tag from a given one.
      if (f.Read("tag", tag)) out.tag = tag;
      int layer = 0;
      if (f.Read("layer", layer)) out.layer = layer;
      f.Read("active", out.active);
      if (const auto* t = f.Raw("transform")) {
        if (!t->is_object()) {
          f.Error("transform", "expected an object, got " + Fields::Show(*t));
        } else {
          Fields tf(*t, FieldContext{doc_.file, out.path, "Transform", nullptr, nullptr, &doc_.reported});
          tf.Read("position", out.position);
          tf.Read("rotation", out.rotation);
          tf.Read("scale", out.scale);
        }
      }
      if (const auto* r = f.Raw("rect")) {
        if (!r->is_object()) {
          f.Error("rect", "expected an object, got " + Fields::Show(*r));
        } else {
          // An empty "rect" object still sets out.rect, with the defaults of RectData; it is the
          // key's presence that makes an interface object.
          RectData rect;
          Fields rf(*r, FieldContext{doc_.file, out.path, "Rect", nullptr, nullptr, &doc_.reported});
          rf.Read("anchorMin", rect.anchorMin);
          rf.Read("anchorMax", rect.anchorMax);
          rf.Read("anchoredPosition", rect.anchoredPosition);
          rf.Read("sizeDelta", rect.sizeDelta);
          rf.Read("pivot", rect.pivot);
          out.rect = rect;
        }
      }
    }
    // Components and children are read for plain objects and template instances alike; on an
    // instance they are additions to the template's root.
    if (const auto* comps = f.Raw("components")) {
      if (!comps->is_array()) {
        f.Error("components", "expected an array, got " + Fields::Show(*comps));
      } else {
        for (size_t i = 0; i < comps->size(); ++i) ParseComponent((*comps)[i], out, i);
      }
    }
    if (const auto* kids = f.Raw("children")) {
      if (!kids->is_array()) {
        f.Error("children", "expected an array, got " + Fields::Show(*kids));
      } else {
        // A rejected child takes its whole subtree with it, while its siblings still load. The
        // index in error lines is the place in the file: if children[1] of three is bad, the third
        // is still reported as children[2] though it is stored at index 1.
        for (size_t i = 0; i < kids->size(); ++i) {
          SceneNode child;
          if (Node((*kids)[i], out.path, out.path + " children[" + std::to_string(i) + "]", child))
            out.children.push_back(std::move(child));
        }
      }
    }
    return true;
  }

  void Line(const std::string& text) { Report(doc_, doc_.file + ": " + text); }

 private:
  // Checks the form of the entry only. Whether the type is registered is not tested here, so an
  // unknown name passes through into the node.
  void ParseComponent(const nlohmann::json& j, SceneNode& node, size_t index) {
    const std::string where = node.path + " components[" + std::to_string(index) + "]";
    // The order of the tests matters: indexing a const JSON object with a missing key is undefined
    // behaviour, so contains comes first.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string() ||
        j["type"].get_ref<const std::string&>().empty()) {
      Line(where + ": expected {\"type\": \"TypeName\", ...}, got " + Fields::Show(j));
      return;
    }
    ComponentNode c;
    c.type = j["type"].get<std::string>();
    c.objectPath = node.path;
    Fields f(j, FieldContext{doc_.file, node.path, c.type, nullptr, nullptr, &doc_.reported});
    f.Read("enabled", c.enabled);
    // The values are copied as raw JSON and not interpreted here, so the node does not depend on
    // the parsed text staying alive. A null counts as no fields.
    if (const auto* fields = f.Raw("fields")) {
      if (fields->is_object()) c.fields = *fields;
      else if (!fields->is_null()) f.Error("fields", "expected an object, got " + Fields::Show(*fields));
    }
    node.components.push_back(std::move(c));
  }

  // Fills an optional only when its key was read, so whatever is left empty keeps the value of the
  // template's root.
  void Overrides(const nlohmann::json& o, SceneNode& node) {
    FieldContext ctx{doc_.file, node.path, "overrides", nullptr, nullptr, &doc_.reported};
    Fields f(o, ctx);
    if (!o.is_object()) {
      Line(node.path + " overrides: expected an object, got " + Fields::Show(o));
      return;
    }
    NodeOverrides& ov = node.overrides;
    std::string text;
    if (f.Read("name", text)) ov.name = text;
    bool flag = true;
    if (f.Read("active", flag)) ov.active = flag;
    if (f.Read("tag", text)) ov.tag = text;
    int layer = 0;
    if (f.Read("layer", layer)) ov.layer = layer;
    if (const auto* t = f.Raw("transform")) {
      if (!t->is_object()) {
        f.Error("transform", "expected an object, got " + Fields::Show(*t));
      } else {
        Fields tf(*t, FieldContext{doc_.file, node.path, "overrides.transform", nullptr, nullptr, &doc_.reported});
        Vec3 v;
        if (tf.Read("position", v)) ov.position = v;
        Quat q;
        if (tf.Read("rotation", q)) ov.rotation = q;
        // The variable may still hold the position read above, so it goes back to the neutral
        // scale first.
        v = {1, 1, 1};
        if (tf.Read("scale", v)) ov.scale = v;
      }
    }
    if (const auto* r = f.Raw("rect")) {
      if (!r->is_object()) {
        f.Error("rect", "expected an object, got " + Fields::Show(*r));
      } else {
        // Set as soon as "rect" is an object, even one without keys.
        ov.hasRect = true;
        Fields rf(*r, FieldContext{doc_.file, node.path, "overrides.rect", nullptr, nullptr, &doc_.reported});
        Vec2 v;
        if (rf.Read("anchorMin", v)) ov.rect.anchorMin = v;
        if (rf.Read("anchorMax", v)) ov.rect.anchorMax = v;
        if (rf.Read("anchoredPosition", v)) ov.rect.anchoredPosition = v;
        if (rf.Read("sizeDelta", v)) ov.rect.sizeDelta = v;
        if (rf.Read("pivot", v)) ov.rect.pivot = v;
      }
    }
  }

  SceneDocument& doc_;
  // Ids taken so far at every depth of this document. A nested template is stored only as a path,
  // so its own ids never get in here and cannot clash.
  std::unordered_set<std::string> ids_;
};

}  // namespace

// Problems with the text, the top-level value or the "objects" array leave the result without a
// document. Problems inside a node are left to the parser, which skips the bad part, so a document
// can come back with fewer roots than the file lists, or none.
ParseResult SceneData::Parse(std::string_view text, std::string fileName) {
  ParseResult result;
  nlohmann::json j;
  try {
    // Exceptions are left on because the parse error carries the position that PlaceOf turns into
    // a line and column.
    j = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    const JsonErrorPlace at = PlaceOf(text, e);
    result.error =
        fmt::format("{}: malformed document at line {}, column {}: {}", fileName, at.line, at.column, at.reason);
    log::Error(result.error);
    return result;
  } catch (const std::exception& e) {
    result.error = fmt::format("{}: malformed document: {}", fileName, e.what());
    log::Error(result.error);
    return result;
  }
  if (!j.is_object()) {
    result.error = fileName + ": expected a JSON object at the top, got " + Fields::Show(j);
    log::Error(result.error);
    return result;
  }
  auto doc = std::make_shared<SceneDocument>();
  doc->file = fileName;
  Parser parser(*doc);
  // The "objects" key alone decides the form: with it the file is a list of roots, without it the
  // top object is itself the root. An empty {} matches neither and gives a valid document without
  // roots.
  if (auto objects = j.find("objects"); objects != j.end()) {
    if (auto n = j.find("name"); n != j.end() && n->is_string()) doc->name = n->get<std::string>();
    if (!objects->is_array()) {
      result.error = fileName + ": \"objects\" must be an array, got " + Fields::Show(*objects);
      log::Error(result.error);
      return result;
    }
    for (size_t i = 0; i < objects->size(); ++i) {
      SceneNode node;
      if (parser.Node((*objects)[i], "", "objects[" + std::to_string(i) + "]", node))
        doc->roots.push_back(std::move(node));
    }
  } else if (!j.empty()) {
    // A template written as its root object alone.
    SceneNode node;
    if (parser.Node(j, "", "(root)", node)) {
      doc->name = node.name;
      doc->roots.push_back(std::move(node));
    }
  }
  result.document = std::move(doc);
  return result;
}

// Looks in the cache, then among the broken paths, and only then in the resources. A null result
// with `missing` false means the path was found but could not be used, now or on an earlier call.
std::shared_ptr<const SceneDocument> SceneData::LoadDocument(std::string_view path, bool* missing) {
  if (missing) *missing = false;
  Cache& cache = TheCache();
  const std::string key(path);
  if (auto it = cache.documents.find(key); it != cache.documents.end()) return it->second;
  if (cache.broken.count(key)) return nullptr;
  // A missing path is not remembered, so a resource that turns up later is found by the next call.
  const auto file = path.empty() ? std::nullopt : Resources::Resolve(path);
  if (!file) {
    if (missing) *missing = true;
    return nullptr;
  }
  const auto text = Resources::LoadText(path);
  if (!text) {
    cache.broken.insert(key);
    return nullptr;
  }
  // Name the file as the resources found it ("Scenes/Lobby" -> "Scenes/Lobby.json").
  std::string display = key;
  const std::string ext = file->extension().string();
  // Adds the extension only when the path does not already end with it. The size test comes first
  // because the subtraction would wrap around for a path shorter than the extension.
  if (!ext.empty() &&
      (display.size() < ext.size() || display.compare(display.size() - ext.size(), ext.size(), ext) != 0))
    display += ext;
  ParseResult parsed = Parse(*text, display);
  if (!parsed.document) {
    cache.broken.insert(key);
    return nullptr;
  }
  // Stored under the path as asked for, not the display name, so the same request finds it next
  // time.
  cache.documents[key] = parsed.document;
  return parsed.document;
}

// Replaces whatever the path held. Broken text also drops the earlier document and marks the path
// broken, so LoadDocument then returns nullptr without looking in the resources. Holders of the
// old document keep it through their shared pointer.
std::shared_ptr<const SceneDocument> SceneData::AddDocument(std::string path, std::string_view text) {
  ParseResult parsed = Parse(text, path);
  Cache& cache = TheCache();
  if (!parsed.document) {
    cache.documents.erase(path);
    cache.broken.insert(path);
    return nullptr;
  }
  cache.broken.erase(path);
  cache.documents[path] = parsed.document;
  return parsed.document;
}

// Clears the broken marks too, so failed paths are read afresh. Documents still held elsewhere
// live on until their holders let go.
void SceneData::ClearCache() {
  TheCache().documents.clear();
  TheCache().broken.clear();
}

std::size_t SceneData::ReleaseUnreferenced() {
  std::size_t released = 0;
  auto& documents = TheCache().documents;
  for (auto it = documents.begin(); it != documents.end();) {
    // A use count of 1 means the cache is the only holder. The Exists test keeps a document that
    // could not be loaded again once dropped.
    if (it->second.use_count() == 1 && Resources::Exists(it->first)) {
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns and steps
      // forward itself only when it keeps an entry.
      it = documents.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace engine
