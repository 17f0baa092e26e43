/*
 * Draws a progress bar as a label whose foreground image shows a part that follows the value
 * between min and max. Markup sets the image, direction, range and value. Every new value is
 * checked against the current range by a shared helper, and painting turns the range, value and
 * control size into an image modifier.
 */
#include "ui/controls/UIProgress.h"

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/Layout.h"
#include "ui/core/ValueSyntax.h"

namespace DuiLib {

CProgressUI::CProgressUI() {
  textStyle_ = InitialTextStyle(TextControlKind::kProgress);
  // This is only a default set before any attributes, so a height given in the markup replaces it.
  fixedHeight_ = 12;
}

const wchar_t* CProgressUI::GetClass() const { return L"ProgressUI"; }

void CProgressUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CProgressUI;
  static const AttributeHandler<C> kTable[] = {
      {L"foreimage", [](C& c, const std::wstring& v) { c.foreImage_ = v; c.Invalidate(); }},
      {L"hor", [](C& c, const std::wstring& v) { c.horizontal_ = ParseBool(v.c_str()); c.Invalidate(); }},
      {L"min", [](C& c, const std::wstring& v) { c.SetMinValue(ParseInt(v.c_str())); }},
      {L"max", [](C& c, const std::wstring& v) { c.SetMaxValue(ParseInt(v.c_str())); }},
      {L"value", [](C& c, const std::wstring& v) { c.SetValue(ParseInt(v.c_str())); }},
      {L"isstretchfore", [](C& c, const std::wstring& v) { c.stretchFore_ = ParseBool(v.c_str()); c.Invalidate(); }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CLabelUI::ApplyAttribute(name, value);
}

void CProgressUI::SetValue(int value) {
  // A value the helper rejects leaves both the stored value and the painting unchanged.
  if (!AcceptProgressValue(ProgressRange{min_, max_, value_}, value)) return;
  bool changed = value_ != value;
  value_ = value;
  Invalidate();
  if (changed && manager_ != nullptr) manager_->NotifyAccessible(this, EVENT_OBJECT_VALUECHANGE);
}

void CProgressUI::PaintStatusImage(HDC dc) {
  // Without a fore image no bar is drawn.
  if (foreImage_.empty()) return;
  // The size is the whole control in window pixels, and the modifier derives the shown part of the
  // image from it.
  Size size{pos_.right - pos_.left, pos_.bottom - pos_.top};
  std::wstring modify = ProgressForeModifier(ProgressRange{min_, max_, value_}, size, horizontal_, stretchFore_);
  DrawImage(dc, foreImage_, modify);
}

}  // namespace DuiLib
