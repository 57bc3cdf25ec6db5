/*
 * Parses keyframed clips from JSON, caches them by path and applies them to objects. Parse gathers
 * tracks and events, drops broken items with an error line, sorts the rest by time and works out
 * the length; Load puts a shared cache in front of it, which Store and ClearCache edit. A player
 * needs Bind before Apply: Bind looks up the object of each track once, and Apply samples the
 * tracks at a given time and writes to transforms, graphics, canvas groups or images. Clips are
 * shared as const, so the warning flags and last sprite keys live in the player's targets.
 */
#include "engine/clip.h"

#include <algorithm>
#include <unordered_map>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace engine {
namespace {

using json = nlohmann::json;

struct PropertyName {
  std::string_view name;
  ClipProperty property;
};
// Read in both directions: Parse looks up the property by name, NameOf the name by property. A new
// property needs a row here as well as cases in ReadValue and Apply.
constexpr PropertyName kProperties[] = {
    {"position", ClipProperty::Position}, {"anchoredPosition", ClipProperty::AnchoredPosition},
    {"scale", ClipProperty::Scale},       {"rotation", ClipProperty::Rotation},
    {"color", ClipProperty::Color},       {"alpha", ClipProperty::Alpha},
    {"sprite", ClipProperty::Sprite},
};

const char* NameOf(ClipProperty p) {
  // Returning data() as a C string works because the names are views of whole string literals,
  // which end in a null character.
  for (const auto& n : kProperties)
    if (n.property == p) return n.name.data();
  return "?";
}

std::string Shown(const json& v) {
  std::string s = v.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

/// Reads `count` numbers (between lo and hi of them) from an array into out.
bool Numbers(const json& v, size_t lo, size_t hi, float* out) {
  // out must have room for hi numbers. Elements the array does not give keep their earlier value,
  // which is how callers supply defaults, and a failure may leave out partly written.
  if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

/// Converts one key value for `p`; false with the expected shape in `want`.
bool ReadValue(ClipProperty p, const json& v, ClipKey& key, const char*& want) {
  // Each case sets want before it checks the value, so the caller can name the expected shape
  // after a failure.
  switch (p) {
    case ClipProperty::Position: want = "[x, y] or [x, y, z]"; return Numbers(v, 2, 3, key.value);
    case ClipProperty::AnchoredPosition: want = "[x, y]"; return Numbers(v, 2, 2, key.value);
    case ClipProperty::Scale:
      want = "[x, y] or [x, y, z]";
      // A two-number scale keeps z at 1 instead of the key's default 0, which would flatten the
      // object: [2, 3] gives (2, 3, 1).
      key.value[2] = 1;
      return Numbers(v, 2, 3, key.value);
    case ClipProperty::Rotation:
      want = "[x, y, z] degrees or a number for z";
      if (v.is_number()) {
        // A single number turns about z only; x and y stay at the key's default 0.
        key.value[2] = v.get<float>();
        return true;
      }
      return Numbers(v, 3, 3, key.value);
    case ClipProperty::Color:
      want = "[r, g, b] or [r, g, b, a]";
      // Three-number colours are opaque.
      key.value[3] = 1;
      return Numbers(v, 3, 4, key.value);
    case ClipProperty::Alpha:
      want = "a number";
      if (!v.is_number()) return false;
      key.value[0] = v.get<float>();
      return true;
    case ClipProperty::Sprite:
      want = "an \"Atlas/Sprite\" text";
      if (!v.is_string()) return false;
      key.sprite = v.get<std::string>();
      return true;
  }
  return false;
}

// Null entries are kept too and mean that the path was tried and gave no clip. The map is built on
// first use.
std::unordered_map<std::string, std::shared_ptr<const AnimationClip>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const json& doc, std::string source) {
  auto error = [&](const std::string& place, const std::string& message) {
    log::Error("[Clip] {}: {}: {}", source, place, message);
  };
  if (!doc.is_object()) {
    error("document", "expected an object, got " + Shown(doc));
    return nullptr;
  }
  auto c = std::make_shared<AnimationClip>();
  // Copied, not moved, because the error lambda refers to source and still needs it for the lines
  // below.
  c->source_ = source;
  float latest = 0;

  if (auto it = doc.find("tracks"); it != doc.end()) {
    if (!it->is_array()) error("tracks", "expected an array, got " + Shown(*it));
    // The array test in the condition makes a "tracks" value of another type, already logged
    // above, run no iterations.
    for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
      const json& t = (*it)[i];
      std::string place = fmt::format("tracks[{}]", i);
      if (!t.is_object()) {
        error(place, "expected an object, got " + Shown(t));
        continue;
      }
      ClipTrack track;
      // A missing path leaves the empty string, which Bind takes as the root itself. A path that
      // is not text drops the whole track.
      if (auto p = t.find("path"); p != t.end()) {
        if (!p->is_string()) {
          error(place, "\"path\": expected a text, got " + Shown(*p));
          continue;
        }
        track.path = p->get<std::string>();
      }
      auto prop = t.find("property");
      const PropertyName* found = nullptr;
      if (prop != t.end() && prop->is_string())
        for (const auto& n : kProperties)
          if (n.name == prop->get<std::string>()) found = &n;
      if (!found) {
        error(place, "\"property\" must be position, anchoredPosition, scale, rotation, color, alpha or sprite, got " +
                         (prop == t.end() ? std::string("nothing") : Shown(*prop)));
        continue;
      }
      track.property = found->property;
      place += fmt::format(" ({} {})", track.path.empty() ? "." : track.path, found->name);
      auto keys = t.find("keys");
      if (keys == t.end() || !keys->is_array() || keys->empty()) {
        error(place, "expected a non-empty \"keys\" array");
        continue;
      }
      for (size_t k = 0; k < keys->size(); ++k) {
        const json& kj = (*keys)[k];
        std::string kplace = fmt::format("{} keys[{}]", place, k);
        // The order of the tests matters: indexing a const JSON object with an absent key is
        // undefined, so contains has to come first.
        if (!kj.is_object() || !kj.contains("time") || !kj["time"].is_number() || kj["time"].get<double>() < 0 ||
            !kj.contains("value")) {
          error(kplace, "expected {\"time\": seconds >= 0, \"value\": ...}, got " + Shown(kj));
          continue;
        }
        ClipKey key;
        key.time = kj["time"].get<float>();
        const char* want = "";
        if (!ReadValue(track.property, kj["value"], key, want)) {
          error(kplace, fmt::format("\"value\": expected {}, got {}", want, Shown(kj["value"])));
          continue;
        }
        // Raised only once the key is accepted, so a rejected key cannot lengthen the clip.
        latest = std::max(latest, key.time);
        track.keys.push_back(std::move(key));
      }
      // Apply takes keys.size() - 1, so a track must not be kept without keys.
      if (track.keys.empty()) continue;
      // Keys in any order are accepted and sorted without a message. Keys at the same time keep
      // their document order, so two keys at 1.0 make a jump: from 1.0 on, sampling starts from
      // the later one.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
      c->tracks_.push_back(std::move(track));
    }
  }

  if (auto e = doc.find("events"); e != doc.end()) {
    if (!e->is_array()) error("events", "expected an array, got " + Shown(*e));
    for (size_t j = 0; e->is_array() && j < e->size(); ++j) {
      const json& ej = (*e)[j];
      if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("function") ||
          !ej["function"].is_string() || ej["function"].get<std::string>().empty()) {
        error(fmt::format("events[{}]", j),
              "expected an object with a \"time\" number and a \"function\" text, got " + Shown(ej));
        continue;
      }
      AnimationEventData ev;
      // A negative event time is moved to 0, unlike a negative key time, which drops the key.
      ev.time = std::max(0.f, ej["time"].get<float>());
      ev.function = ej["function"].get<std::string>();
      if (auto a = ej.find("argument"); a != ej.end()) ev.argument = *a;
      latest = std::max(latest, ev.time);
      c->events_.push_back(std::move(ev));
    }
    std::stable_sort(c->events_.begin(), c->events_.end(),
                     [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
  }

  // Keeps the length above zero: a clip whose only key is at 0 lasts one second.
  c->length_ = latest > 0 ? latest : 1.f;
  if (auto l = doc.find("length"); l != doc.end()) {
    // A given length replaces the derived one even when it is shorter than the last key, and Apply
    // then stops at that length. An invalid one is logged and the derived length stays.
    if (l->is_number() && l->get<double>() > 0) c->length_ = l->get<float>();
    else error("length", "expected a number of seconds above 0, got " + Shown(*l));
  }
  if (auto l = doc.find("loop"); l != doc.end()) {
    if (l->is_boolean()) c->loop_ = l->get<bool>();
    else error("loop", "expected true or false, got " + Shown(*l));
  }
  return c;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
  auto& cache = Cache();
  std::string key(path);
  // A cached null is returned as well, so a missing or broken clip is not looked up or logged
  // again until Store or ClearCache removes the entry.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  if (!Resources::Exists(path)) log::Error("[Clip] clip \"{}\" not found in the resources", path);
  else if (auto doc = Resources::LoadJson(path)) clip = Parse(*doc, key);
  cache.emplace(std::move(key), clip);
  return clip;
}

void AnimationClip::Store(std::string_view path, std::shared_ptr<const AnimationClip> clip) {
  // Replaces an existing entry. Players already bound hold their own shared pointer and keep the
  // old clip until the next Bind.
  if (clip) Cache().insert_or_assign(std::string(path), std::move(clip));
  else Cache().erase(std::string(path));
}

void AnimationClip::ClearCache() { Cache().clear(); }

// ---- ClipPlayer ------------------------------------------------------------------------

void ClipPlayer::Bind(std::shared_ptr<const AnimationClip> clip, GameObject& root) {
  clip_ = std::move(clip);
  targets_.clear();
  rootName_ = root.Name();
  if (!clip_) return;
  // The targets were cleared above, so each one starts fresh: the next Apply may warn again and
  // sets its sprite again.
  targets_.resize(clip_->Tracks().size());
  for (size_t i = 0; i < targets_.size(); ++i) {
    const std::string& path = clip_->Tracks()[i].path;
    // Paths are resolved only here, so an object created or renamed later is not picked up until
    // the next Bind. A path that is not found leaves the handle empty, and Apply warns about it.
    if (path.empty()) targets_[i].object = &root;
    else if (Transform* t = root.transform().Find(path)) targets_[i].object = &t->gameObject();
  }
}

void ClipPlayer::Reset() {
  clip_.reset();
  targets_.clear();
}

// Writes the sampled values only; firing the clip's events is left to the caller.
void ClipPlayer::Apply(float seconds) {
  if (!clip_) return;
  const float time = std::clamp(seconds, 0.f, clip_->Length());
  const auto& tracks = clip_->Tracks();
  for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
    const ClipTrack& track = tracks[i];
    Target& target = targets_[i];
    // One flag covers the whole track, so after the first warning a different problem on the same
    // track stays silent until Bind.
    auto warn = [&](const char* what) {
      if (target.warned) return;
      target.warned = true;
      log::Warning("[Clip] '{}': {} track {} ({} {}): {}", rootName_, clip_->Source(), i,
                   track.path.empty() ? "." : track.path, NameOf(track.property), what);
    };
    GameObject* obj = target.object.Get();
    if (!obj) {
      warn("no such object");
      continue;
    }
    // The keys around `time`: a is the last at or before it, b the next (a == b at the ends).
    const auto& keys = track.keys;
    // With keys at 0, 1 and 3 and time 2, after is index 2, so a is the key at 1, b the key at 3,
    // and f = (2 - 1) / 2 = 0.5. Before the first key and from the last one on, both indices meet
    // and f is 0, which holds the end value.
    auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const size_t bi = std::min(static_cast<size_t>(after - keys.begin()), keys.size() - 1);
    const size_t ai = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
    const ClipKey &a = keys[ai], &b = keys[bi];
    const float span = b.time - a.time;
    const float f = (ai == bi || span <= 0) ? 0.f : std::clamp((time - a.time) / span, 0.f, 1.f);
    float v[4];
    for (int k = 0; k < 4; ++k) v[k] = a.value[k] + (b.value[k] - a.value[k]) * f;
    Transform& t = obj->transform();
    switch (track.property) {
      // All three components are written, so a track with two-number positions sets local z to 0
      // rather than keeping it.
      case ClipProperty::Position: t.localPosition = {v[0], v[1], v[2]}; break;
      case ClipProperty::AnchoredPosition: t.Rect().anchoredPosition = {v[0], v[1]}; break;
      case ClipProperty::Scale: t.localScale = {v[0], v[1], v[2]}; break;
      // Angles are blended as plain numbers, not along the shortest turn: halfway from 350 to 10
      // is 180.
      case ClipProperty::Rotation: t.SetLocalEulerAngles({v[0], v[1], v[2]}); break;
      case ClipProperty::Color:
        // Writes alpha too. Tracks run in clip order, so when a colour and an alpha track both
        // write to the same graphic, the later one decides its alpha.
        if (auto* g = obj->GetComponent<ui::Graphic>()) g->color = {v[0], v[1], v[2], v[3]};
        else warn("no graphic");
        break;
      case ClipProperty::Alpha:
        if (auto* cg = obj->GetComponent<ui::CanvasGroup>()) cg->alpha = v[0];
        else if (auto* g = obj->GetComponent<ui::Graphic>()) g->color.a = v[0];
        else warn("no canvas group or graphic");
        break;
      case ClipProperty::Sprite: {
        // Sets the sprite only when the current key changes, so a sprite put there by other code
        // stays until then. The initial -1 matches no key, which makes the first Apply set it.
        if (target.lastSprite == static_cast<int>(ai)) break;
        auto* image = obj->GetComponent<ui::Image>();
        if (!image) {
          warn("no image");
          break;
        }
        // Recorded before the lookup, so an unknown sprite is not searched for on each step while
        // its key lasts. A missing image returns above without recording, so an image added later
        // is still picked up.
        target.lastSprite = static_cast<int>(ai);
        if (auto sprite = ui::SpriteAtlasLibrary::FindSprite(a.sprite)) image->SetSprite(std::move(sprite));
        else warn(("no sprite \"" + a.sprite + "\"; the image keeps its sprite").c_str());
        break;
      }
    }
  }
}

}  // namespace engine
