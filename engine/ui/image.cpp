/*
 * Keeps an image's sprite and fill portion and builds its quad from them. The setters mark the
 * geometry as changed only when the value differs, and OnPopulateMesh reads the stored state when
 * the mesh is built. ReadFields passes scene data through the same setters; a sprite whose atlas
 * is not loaded yet is set later, from the atlas request's callback.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
  // Compares pointers, so another Sprite object with equal contents still counts as a change.
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount == fill_amount_) return;
  fill_amount_ = amount;
  SetVerticesDirty();
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  RectTransformUtility::SetSizeDelta(transform(), sprite_->size);
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  if (type != ImageType::Filled) {
    Graphic::OnPopulateMesh(vh);
    return;
  }
  // An empty fill adds no vertices at all rather than a quad of zero size.
  if (fill_amount_ <= 0) return;
  Rect r = RectTransformUtility::GetRect(transform());
  // Linear fills crop the quad; radial fills keep the quad (their sweep is fillAmount).
  if (fillMethod == FillMethod::Horizontal) {
    // With x 10, width 200 and amount 0.25, w is 50. Origin 1 moves x to 160, so the right edge
    // stays at 210; other origins keep the left edge.
    const float w = r.width * fill_amount_;
    if (fillOrigin == 1) r.x += r.width - w;
    r.width = w;
  } else if (fillMethod == FillMethod::Vertical) {
    // r.y is the bottom edge, so origin 1 keeps the top edge in place and other origins keep the
    // bottom.
    const float h = r.height * fill_amount_;
    if (fillOrigin == 1) r.y += r.height - h;
    r.height = h;
  }
  const Color32 c = Color32::From(color);
  UIVertex q[4];
  // The corner order must match AddUIVertexQuad: top left, top right, bottom right, bottom left.
  q[0].position = {r.x, r.y + r.height, 0};
  q[1].position = {r.x + r.width, r.y + r.height, 0};
  q[2].position = {r.x + r.width, r.y, 0};
  q[3].position = {r.x, r.y, 0};
  for (UIVertex& v : q) v.color = c;
  vh.AddUIVertexQuad(q);
}

void Image::ReadFields(Fields& f) {
  Graphic::ReadFields(f);
  f.Read("type", type);
  f.Read("fillMethod", fillMethod);
  f.Read("fillOrigin", fillOrigin);
  f.Read("fillClockwise", fillClockwise);
  f.Read("fillCenter", fillCenter);
  f.Read("preserveAspect", preserveAspect);
  float amount = fill_amount_;
  // Goes through the setter so that loaded values are clamped too.
  if (f.Read("fillAmount", amount)) SetFillAmount(amount);
  if (const nlohmann::json* s = f.Raw("sprite")) {
    std::string atlas, name;
    if (s->is_string()) {
      const std::string& text = s->get_ref<const std::string&>();
      // Splits at the first slash: "A/B/C" means atlas "A" and sprite "B/C".
      const size_t slash = text.find('/');
      if (slash == std::string::npos) {
        f.Error("sprite", "expected \"Atlas/Sprite\", got \"" + text + "\"");
        return;
      }
      atlas = text.substr(0, slash);
      name = text.substr(slash + 1);
    } else if (s->is_object() && s->contains("atlas") && s->contains("sprite") && (*s)["atlas"].is_string() &&
               (*s)["sprite"].is_string()) {
      atlas = (*s)["atlas"].get<std::string>();
      name = (*s)["sprite"].get<std::string>();
    } else if (s->is_null()) {
      SetSprite(nullptr);
      return;
    } else {
      f.Error("sprite", "expected \"Atlas/Sprite\" or {\"atlas\": ..., \"sprite\": ...}, got " + Fields::Show(*s));
      return;
    }
    if (auto loaded = SpriteAtlasLibrary::Find(atlas)) {
      if (auto sp = loaded->GetSprite(name)) SetSprite(sp);
      else f.Error("sprite", "atlas \"" + atlas + "\" has no sprite \"" + name + "\"");
      return;
    }
    if (!SpriteAtlasManager::HasHandler()) {
      f.Error("sprite", "no atlas named \"" + atlas + "\"");
      return;
    }
    // The callback may run after this image is gone, so it captures a handle and checks it instead
    // of keeping a raw pointer.
    Handle<Image> self(this);
    SpriteAtlasManager::Request(atlas, [self, name](std::shared_ptr<SpriteAtlas> a) {
      if (Image* img = self.Get(); img && a)
        if (auto sp = a->GetSprite(name)) img->SetSprite(sp);
    });
  }
}

}  // namespace engine::ui
