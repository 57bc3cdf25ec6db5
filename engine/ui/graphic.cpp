/*
 * Builds an interface element's geometry, fades its colour and decides whether a screen point hits
 * it. BuildMesh has OnPopulateMesh fill a VertexHelper, passes it through the mesh modifiers on
 * the same object and copies the result into a Mesh. The default mesh carries only `color`; the
 * cross fades move the separate tint_, and VisibleColor multiplies the two with the group alpha.
 * Both kinds of fade share the handle fade_, so starting one ends the other.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// ---- Color32 ---------------------------------------------------------------------------

Color32 Color32::From(Color c) {
  // Clamping comes first so that values outside 0 to 1 cannot wrap in the byte; 0.5 becomes 127.5
  // and rounds to 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color Color32::ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

// ---- VertexHelper ----------------------------------------------------------------------

void VertexHelper::Clear() {
  verts_.clear();
  indices_.clear();
}

void VertexHelper::PopulateUIVertex(UIVertex& out, int i) const {
  if (i >= 0 && i < currentVertCount()) out = verts_[i];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i >= 0 && i < currentVertCount()) verts_[i] = v;
}

void VertexHelper::AddVert(const UIVertex& v) { verts_.push_back(v); }

void VertexHelper::AddVert(Vec3 position, Color32 color, Vec4 uv0) {
  UIVertex v;
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  verts_.push_back(v);
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
  indices_.push_back(i0);
  indices_.push_back(i1);
  indices_.push_back(i2);
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const int start = currentVertCount();
  // With 4 vertices already present, the quad becomes triangles 4, 5, 6 and 6, 7, 4, sharing one
  // diagonal.
  for (const UIVertex& v : quad) verts_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
  const int start = currentVertCount();
  verts_.insert(verts_.end(), verts.begin(), verts.end());
  // Incoming indices count from the start of `verts`, so they are shifted past the vertices
  // already held.
  for (int i : indices) indices_.push_back(i + start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& verts) {
  const int start = currentVertCount();
  verts_.insert(verts_.end(), verts.begin(), verts.end());
  // One or two leftover vertices are stored but get no triangle: 7 vertices give two triangles.
  for (int i = 0; i + 2 < static_cast<int>(verts.size()); i += 3) AddTriangle(start + i, start + i + 1, start + i + 2);
}

// Expands shared vertices, one per index, so a quad's 4 vertices come out as 6.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& out) const {
  out.clear();
  out.reserve(indices_.size());
  for (int i : indices_)
    if (i >= 0 && i < currentVertCount()) out.push_back(verts_[i]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  mesh.vertices = verts_;
  mesh.indices = indices_;
}

Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

// ---- Graphic ---------------------------------------------------------------------------

Canvas* Graphic::canvas() const {
  // The nearest enabled canvas wins, starting with the graphic's own object; disabled ones are
  // passed over.
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    for (Canvas* c : o->GetComponents<Canvas>())
      if (c->Enabled()) return c;
  return nullptr;
}

Color Graphic::VisibleColor() const {
  Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  c.a *= CanvasGroup::GroupAlpha(gameObject());
  return c;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = tint_;
  target.a = alpha;
  // The running fade must end first, or two coroutines would write tint_; the new one continues
  // from the tint reached so far.
  StopCoroutine(fade_);
  fade_ = {};
  if (duration <= 0 || !gameObject().ActiveInHierarchy()) {
    tint_ = target;
    return;
  }
  fade_ = StartCoroutine(FadeRoutine(tint_, target, duration, ignoreTimeScale));
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Without useAlpha the alpha stays at its current value, even if an alpha fade was under way.
  if (!useAlpha) target.a = tint_.a;
  StopCoroutine(fade_);
  fade_ = {};
  if (duration <= 0 || !gameObject().ActiveInHierarchy()) {
    tint_ = target;
    return;
  }
  fade_ = StartCoroutine(FadeRoutine(tint_, target, duration, ignoreTimeScale));
}

// Needs a duration above 0, which both callers ensure before dividing by it here. Elapsed time can
// pass the end: with 0.1 s frames and a 0.25 s duration the ratios are 0.4, 0.8 and 1.2, so the
// last assignment sets the exact target.
Routine Graphic::FadeRoutine(Color from, Color to, float duration, bool ignoreTimeScale) {
  float elapsed = 0;
  while (elapsed < duration) {
    co_await NextFrame{};
    elapsed += ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
    tint_ = Color::Lerp(from, to, elapsed / duration);
  }
  tint_ = to;
}

Mesh Graphic::BuildMesh() {
  VertexHelper vh;
  OnPopulateMesh(vh);
  // Modifiers run in component order, each working on what the previous one left.
  for (const auto& c : gameObject().Components())
    if (auto* m = dynamic_cast<IMeshModifier*>(c.get())) m->ModifyMesh(vh);
  Mesh mesh;
  vh.FillMesh(mesh);
  return mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = RectTransformUtility::GetRect(transform());
  const Color32 c = Color32::From(color);
  UIVertex q[4];
  // Corners run top left, top right, bottom right, bottom left, with y pointing up and v = 1 at
  // the top edge.
  q[0].position = {r.x, r.y + r.height, 0};
  q[1].position = {r.x + r.width, r.y + r.height, 0};
  q[2].position = {r.x + r.width, r.y, 0};
  q[3].position = {r.x, r.y, 0};
  q[0].uv0 = {0, 1, 0, 0};
  q[1].uv0 = {1, 1, 0, 0};
  q[2].uv0 = {1, 0, 0, 0};
  q[3].uv0 = {0, 0, 0, 0};
  for (UIVertex& v : q) v.color = c;
  vh.AddUIVertexQuad(q);
}

// Tests the rectangle, then walks up the parents, where a single enabled filter can veto the hit.
bool Graphic::Raycast(Vec2 screen, const Camera* eventCamera) {
  if (!IsActiveAndEnabled()) return false;
  if (!RectTransformUtility::RectangleContainsScreenPoint(transform(), screen, eventCamera)) return false;
  bool ignoreParentGroups = false;
  for (GameObject* o = &gameObject(); o; o = o->Parent()) {
    bool stop = false;
    for (const auto& comp : o->Components()) {
      // A canvas that overrides sorting ends the walk, but only after all components on its object
      // are checked, so its own filters still count and those above do not.
      if (auto* cv = dynamic_cast<Canvas*>(comp.get()); cv && cv->Enabled() && cv->overrideSorting) stop = true;
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(comp.get());
      if (!filter || !comp->Enabled()) continue;
      if (auto* group = dynamic_cast<CanvasGroup*>(comp.get())) {
        if (ignoreParentGroups) continue;
        // This group still votes below; only later groups are skipped, while other filters such as
        // masks keep their veto.
        if (group->ignoreParentGroups) ignoreParentGroups = true;
      }
      if (!filter->IsRaycastLocationValid(screen, eventCamera)) return false;
    }
    if (stop) break;
  }
  return true;
}

void Graphic::ReadFields(Fields& f) {
  f.Read("color", color);
  f.Read("raycastTarget", raycastTarget);
  f.Read("maskable", maskable);
}

}  // namespace engine::ui
