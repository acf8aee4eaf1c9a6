/*
 * Implements the text label as a control on the page panel that also keeps a page position: every
 * move or transform changes position_ and then sets the control's bounds to that position plus the
 * host's panel origin. Its size comes from measuring the text in its own font. Pointer and drag
 * events go to the label's own handlers, or else to its layer's. The stream record holds the text
 * and font name both in the single-byte form and in UTF-8.
 */
#include "uLibelle.h"

#include <cstdlib>

#include "platform/Bitmap.h"
#include "ucalcul.h"

using platform::Font;
using platform::TColor;
using platform::TPoint;

namespace {

// Bit flags of the single style byte in the stream record; a byte of 5 reads as bold and
// underlined.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;

// Text is measured with the label's own font; the target does not matter.
platform::Canvas& measuringCanvas(const Font& f) {
  // One 1×1 bitmap serves every measurement; the font is reset on each call, so the returned
  // canvas holds only the latest caller's font.
  static platform::Bitmap scratch(1, 1);
  static platform::Canvas canvas(scratch);
  canvas.setFont(f);
  return canvas;
}

// Character height in pixels of a size in points at the model's 96 pixels per inch.
int32_t charHeight(int size) {
  // Example: 12 points give 12 × 96 / 72 = 16 pixels; the sign of size is dropped.
  return Nearest(std::abs(size) * 96.0 / 72.0);
}

}  // namespace

TLibelle::TLibelle(TLayerHost& host, TPoint position, const Font& font)
    : host_(&host), position_(position), color_(font.color), font_(font) {
  setParent(host.Owner());
  const TPoint o = host.PanelOrigin();
  // The control has zero size until Resize measures the text.
  setBounds(position.x + o.x, position.y + o.y, 0, 0);
}

TLibelle::TLibelle(TPoint position, TLayerHost& host, const Font& font, const std::string& text)
    : TLibelle(host, position, font) {
  SetText(text);
  SetLayerActive(false);
}

std::unique_ptr<TLibelle> TLibelle::CreateFromStream(platform::Stream& s, TLayerHost& host) {
  const uint16_t version = s.readU16();
  const bool visible = s.readBool();
  const TColor color = s.readU32();
  Font font;
  font.name = s.readString();
  font.size = s.readI32();
  const uint8_t style = s.readU8();
  font.bold = style & kBold;
  font.italic = style & kItalic;
  font.underline = style & kUnderline;
  font.strikeOut = style & kStrikeOut;
  TPoint position;
  position.x = s.readI32();
  position.y = s.readI32();
  std::string text = s.readString();
  TGroupStack groups;
  if (version >= 1) groups.Read(s);
  // The UTF-8 copies, when present, replace the text and font name just read in the older
  // encoding.
  if (version >= 2) {
    text = s.readUtf8String();
    font.name = s.readUtf8String();
  }

  // The font's colour is not stored: the text colour is the record's.
  std::unique_ptr<TLibelle> label(new TLibelle(host, position, font));
  label->visible_ = visible;
  label->color_ = color;
  label->SetEntries(groups.Entries());
  label->SetText(text);
  // SetText has already sized the control; Reposition then places it from the host's current panel
  // origin.
  label->Reposition();
  return label;
}

void TLibelle::SaveToStream(platform::Stream& s) const {
  s.writeU16(kVersion);
  s.writeBool(visible_);
  s.writeU32(color_);
  s.writeString(font_.name);
  s.writeI32(font_.size);
  s.writeU8(uint8_t((font_.bold ? kBold : 0) | (font_.italic ? kItalic : 0) |
                    (font_.underline ? kUnderline : 0) | (font_.strikeOut ? kStrikeOut : 0)));
  s.writeI32(position_.x);
  s.writeI32(position_.y);
  s.writeString(text_);
  Write(s);
  s.writeUtf8String(text_);
  s.writeUtf8String(font_.name);
}

void TLibelle::paint(platform::Canvas& canvas) {
  if (text_.empty() || !visible_) return;
  canvas.setBrushStyle(platform::BrushStyle::Clear);
  Font f = font_;
  // The text is drawn at the control's own top-left, in the highlight colour while selected.
  f.color = selected_ ? HighlightColor() : color_;
  canvas.setFont(f);
  canvas.textOut(0, 0, text_);
}

void TLibelle::DrawScaled(platform::Canvas& target, double scale) {
  if (text_.empty() || !visible_) return;
  target.setBrushStyle(platform::BrushStyle::Clear);
  // Name, colour and character height come from the label; the target keeps its style.
  Font f = target.font();
  f.name = font_.name;
  f.color = color_;
  const int32_t height = std::abs(Nearest(charHeight(font_.size) * scale));
  // Example: size 12 is 16 pixels; at scale 1.5 that is 24 pixels, passed back as 18 points.
  f.size = Nearest(height * 72.0 / 96.0);
  target.setFont(f);
  target.textOut(Nearest(position_.x * scale), Nearest(position_.y * scale), text_);
}

template <class Handler>
const Handler& TLibelle::handlers(Handler platform::Control::*member) const {
  // If the label's own handler is empty, the layer's is used; with no layer, the empty own handler
  // comes back and the callers skip the call.
  if (this->*member) return this->*member;
  const platform::Control* layer = host_->PointerHandlers();
  return layer ? layer->*member : this->*member;
}

platform::MouseEvent TLibelle::ToScreen(const platform::MouseEvent& e) const {
  platform::MouseEvent out = e;
  // Event positions arrive in the label's client coordinates and are passed on in screen
  // coordinates.
  const TPoint p = clientToScreen({e.x, e.y});
  out.x = p.x;
  out.y = p.y;
  return out;
}

// A label of the active layer lies above the layers: what the pointer does on it goes to the
// sheet's handlers, those of its layer unless the label was given its own.
void TLibelle::mouseDown(const platform::MouseEvent& e) {
  if (const auto& f = handlers(&Control::OnMouseDown)) f(*this, ToScreen(e));
}

void TLibelle::mouseMove(const platform::MouseEvent& e) {
  if (const auto& f = handlers(&Control::OnMouseMove)) f(*this, ToScreen(e));
}

void TLibelle::mouseUp(const platform::MouseEvent& e) {
  if (const auto& f = handlers(&Control::OnMouseUp)) f(*this, ToScreen(e));
}

// A drag over a label is the page's: the layer's handler places what is dragged.
void TLibelle::dragOver(Control* source, int x, int y, platform::DragState state, bool& accept) {
  const platform::Control* layer = host_->PointerHandlers();
  const auto& f = OnDragOver ? OnDragOver : layer ? layer->OnDragOver : OnDragOver;
  if (f)
    f(*this, source, x, y, state, accept);
  else
    accept = true;
}

void TLibelle::dragDrop(Control*, int, int) {}

void TLibelle::SetSelected(bool s) {
  if (s == selected_) return;
  selected_ = s;
  invalidate();
}

TColor TLibelle::HighlightColor() const {
  // Silver text would not show its selection in silver.
  return color_ == platform::clSilver ? color_ ^ 0xFF00FF : platform::clSilver;
}

void TLibelle::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  SetSelected(false);
  invalidate();
}

void TLibelle::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  invalidate();
}

void TLibelle::SetLayerVisible(bool v) {
  SetVisible(v);
  // A hidden layer's labels take no pointer input either.
  setVisible(v);
}

void TLibelle::SetLayerActive(bool active) {
  if (active == layerActive_) return;
  layerActive_ = active;
  // An active layer's label is brought to the front of the panel's controls; leaving the active
  // layer deselects it.
  if (active)
    bringToFront();
  else
    SetSelected(false);
}

void TLibelle::Resize() {
  platform::Canvas& c = measuringCanvas(font_);
  // The width covers the text plus one space; left and top are kept.
  setBounds(left(), top(), c.textWidth(text_ + " "), c.textHeight(text_));
}

void TLibelle::SetText(const std::string& text) {
  // Setting the same text again neither remeasures nor repaints, so an empty first text leaves the
  // size at zero.
  if (text == text_) return;
  text_ = text;
  Resize();
  invalidate();
}

void TLibelle::SetFont(const Font& font) {
  font_ = font;
  // The font's colour replaces the label's colour, and the size is always measured again.
  color_ = font.color;
  Resize();
  invalidate();
}

bool TLibelle::ContainsScreenPoint(TPoint screen) const {
  const TPoint p = screenToClient(screen);
  return platform::TRect{0, 0, width(), height()}.contains(p.x, p.y);
}

bool TLibelle::HitTest(int32_t x, int32_t y) {
  return platform::rectXYWH(position_.x, position_.y, width(), height()).contains(x, y);
}

void TLibelle::PlaceOnPanel(TPoint o) {
  setBounds(position_.x + o.x, position_.y + o.y, width(), height());
}

void TLibelle::Reposition() {
  PlaceOnPanel(host_->PanelOrigin());
}

void TLibelle::RepositionTop() {
  setTop(position_.y + host_->PanelOrigin().y);
}

void TLibelle::MoveBy(int32_t dx, int32_t dy) {
  position_.x += dx;
  position_.y += dy;
  Reposition();
}

void TLibelle::Mirror(int axis, int32_t cx, int32_t cy) {
  // The new left edge is the mirror of the right edge: x = 30 and width 20 about cx = 100 move by
  // 140 − 20 = 120 to 150, so 30..50 becomes 150..170.
  if (axis == 1)
    MoveBy((cx - position_.x) * 2 - width(), 0);
  else if (axis == 2)
    MoveBy(0, (cy - position_.y) * 2 - height());
}

void TLibelle::QuarterTurn(bool turn, int32_t a, int32_t b) {
  QuarterTurnPoint(position_, turn, a, b);
}

void TLibelle::StoreRotationOrigin() {
  // The halves are whole pixels, so a width of 21 keeps 10. RotateFromOrigin subtracts them from
  // the turned centre to set the position back.
  halfSize_ = {width() / 2, height() / 2};
  rotationOrigin_ = {position_.x + halfSize_.x, position_.y + halfSize_.y};
}

void TLibelle::RotateFromOrigin(double cx, double cy, double c, double s) {
  const TPoint centre = RotatePoint(rotationOrigin_, cx, cy, c, s);
  position_ = {centre.x - halfSize_.x, centre.y - halfSize_.y};
  Reposition();
  invalidate();
}
