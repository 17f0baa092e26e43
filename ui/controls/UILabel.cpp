#include "ui/controls/UILabel.h"

#include <cmath>

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/DpiScale.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/RenderImage.h"
#include "ui/render/RenderText.h"

namespace DuiLib {

CLabelUI::CLabelUI() { textStyle_ = InitialTextStyle(TextControlKind::kLabel); }

const wchar_t* CLabelUI::GetClass() const { return L"LabelUI"; }

void CLabelUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CLabelUI;
  static const AttributeHandler<C> kTable[] = {
      {L"align", [](C& c, const std::wstring& v) { c.textStyle_ = ApplyAlignAttribute(c.textStyle_, v.c_str()); c.Invalidate(); }},
      {L"valign", [](C& c, const std::wstring& v) { c.textStyle_ = ApplyVAlignAttribute(c.textStyle_, v.c_str()); c.Invalidate(); }},
      {L"endellipsis", [](C& c, const std::wstring& v) { c.textStyle_ = ApplyEndEllipsis(c.textStyle_, ParseBool(v.c_str())); c.Invalidate(); }},
      {L"font", [](C& c, const std::wstring& v) { c.SetFont(ParseInt(v.c_str())); }},
      {L"textcolor", [](C& c, const std::wstring& v) { c.SetTextColor(ParseColor(v.c_str())); }},
      {L"disabledtextcolor", [](C& c, const std::wstring& v) { c.disabledTextColor_ = ParseColor(v.c_str()); c.Invalidate(); }},
      {L"textpadding",
       [](C& c, const std::wstring& v) {
         Rect r = ParseRect(v.c_str());
         c.textPadding_ = RECT{r.left, r.top, r.right, r.bottom};
         c.Invalidate();
       }},
      {L"showhtml", [](C& c, const std::wstring& v) { c.showHtml_ = ParseBool(v.c_str()); c.Invalidate(); }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CControlUI::ApplyAttribute(name, value);
}

// Fonts do not grow exactly with the scale: hinting rounds every glyph's advance, so a text that
// fits its 96-DPI box to the pixel can be a few pixels wider than the box scaled. A plain
// floating label (not a button or a bar, whose pictures fill their box; not one that ends
// with an ellipsis) then takes the pixels it needs, so no text is cut. At 96 DPI nothing is
// measured and every box is the markup's; a text cut at 96 DPI is left as it is.
int CLabelUI::TextOverhang() const {
  if (manager_ == nullptr || manager_->GetDpi() == kBaseDpi || text_.empty() || showHtml_) return 0;
  if (std::wstring(GetClass()) != L"LabelUI" || (textStyle_ & kTextEndEllipsis) != 0) return 0;
  HWND window = manager_->GetPaintWindow();
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return 0;
  HFONT font = manager_->GetFont(font_);
  const SIZE need = MeasureTextLine(dc, text_.c_str(), font);
  const RECT pad = Scaled(textPadding_);
  const int box = Scaled(fixedWidth_) - pad.left - pad.right;
  int overhang = need.cx > box ? need.cx - box : 0;
  if (overhang > 0) {
    // Only a text that fits at 96 DPI: one cut there by design stays as the markup has it.
    LOGFONTW lf{};
    HFONT at96 = nullptr;
    if (::GetObjectW(font, sizeof(lf), &lf) != 0) {
      lf.lfHeight = static_cast<LONG>(std::lround(static_cast<double>(lf.lfHeight) * kBaseDpi / manager_->GetDpi()));
      at96 = ::CreateFontIndirectW(&lf);
    }
    const int box96 = fixedWidth_ - textPadding_.left - textPadding_.right;
    if (at96 == nullptr || MeasureTextLine(dc, text_.c_str(), at96).cx > box96) overhang = 0;
    if (at96 != nullptr) ::DeleteObject(at96);
  }
  ::ReleaseDC(window, dc);
  return overhang;
}

// Scaled, a label's width follows its text (TextOverhang), so a new text is laid out again.
void CLabelUI::SetText(const std::wstring& text) {
  if (text == text_) return;
  CControlUI::SetText(text);
  if (IsFloat() && manager_ != nullptr && manager_->GetDpi() != kBaseDpi) NeedParentUpdate();
}

void CLabelUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  textColor_ = color;
  Invalidate();
}

void CLabelUI::PaintText(HDC dc) {
  if (manager_ == nullptr) return;
  DWORD color = textColor_ != 0 ? textColor_ : manager_->GetDefaultFontColor();
  if (!IsEnabled()) color = disabledTextColor_ != 0 ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  DrawTextIn(dc, color);
}

RECT CLabelUI::GetTextRect() const {
  const RECT pad = Scaled(textPadding_);
  return RECT{pos_.left + pad.left, pos_.top + pad.top, pos_.right - pad.right, pos_.bottom - pad.bottom};
}

void CLabelUI::DrawTextIn(HDC dc, DWORD color) {
  if (text_.empty() || manager_ == nullptr) return;
  const Rect area = FromRECT(GetTextRect());
  uint32_t style = DrawTextStyle(TextKind(), textStyle_);
  HFONT font = manager_->GetFont(font_);
  if (showHtml_) {
    DrawFormattedText(dc, area, text_.c_str(), color, font, style);
  } else {
    DrawTextLine(dc, area, text_.c_str(), color, font, style);
  }
}

}  // namespace DuiLib
