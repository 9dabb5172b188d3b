#include "platform/form_layout.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// The client-relative place of a control whose Left and Top count from `parent`.
BoundsDescription Absolute(const FormDescription& form, const std::string& parent, BoundsDescription bounds) {
  std::string next = parent;
  while (!next.empty()) {
    const PanelDescription* holder = nullptr;
    for (const PanelDescription& panel : form.Panels)
      if (panel.Name == next) holder = &panel;
    if (holder == nullptr) throw std::logic_error("form description: no panel " + next);
    bounds.Left += holder->Bounds.Left;
    bounds.Top += holder->Bounds.Top;
    next = holder->Parent;
  }
  return bounds;
}

}  // namespace

int ScaledLength(int length, int descriptionPixelsPerInch, int screenPixelsPerInch) {
  const long long product = static_cast<long long>(length) * screenPixelsPerInch;
  const long long half = descriptionPixelsPerInch / 2;
  return static_cast<int>(product >= 0 ? (product + half) / descriptionPixelsPerInch
                                       : -((-product + half) / descriptionPixelsPerInch));
}

FormLayout LayoutForm(const FormDescription& form, int screenPixelsPerInch) {
  const auto scale = [&](int length) { return ScaledLength(length, form.PixelsPerInch, screenPixelsPerInch); };
  // Edges are scaled, not sizes, so that neighbouring controls still meet.
  const auto place = [&](const std::string& parent, const BoundsDescription& bounds) {
    const BoundsDescription at = Absolute(form, parent, bounds);
    return PixelRect{scale(at.Left), scale(at.Top), scale(at.Left + at.Width), scale(at.Top + at.Height)};
  };
  FormLayout layout;
  layout.ClientWidth = scale(form.ClientWidth);
  layout.ClientHeight = scale(form.ClientHeight);
  for (const PanelDescription& panel : form.Panels)
    layout.Panels.push_back({panel.Name, place(panel.Parent, panel.Bounds),
                             panel.BevelOuter != TPanelBevel::bvNone || panel.BevelInner != TPanelBevel::bvNone});
  layout.MessageLabel = place(form.MessageLabel.Parent, form.MessageLabel.Bounds);
  layout.Optimise_Gauge = place(form.Optimise_Gauge.Parent, form.Optimise_Gauge.Bounds);
  layout.LabelFontHeight = scale(form.MessageLabel.Font.CharHeight);
  layout.GaugeFontHeight = scale(form.Optimise_Gauge.Font.CharHeight);
  return layout;
}
