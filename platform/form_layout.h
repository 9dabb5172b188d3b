#pragma once
// Where each part of Form2 lies in the window's client area, in screen pixels: the form
// description's places turned from parent-relative to client-relative, and scaled from its
// 106 pixels per inch to the screen's resolution as the VCL scales a form.
#include <string>
#include <vector>

#include "platform/form_description.h"

struct PixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;  // one past the last column
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const PixelRect&) const = default;
};

struct PanelLayout {
  std::string Name;
  PixelRect Rect;
  bool Bevelled = false;  // draws its outer and inner bevel
};

struct FormLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  std::vector<PanelLayout> Panels;
  PixelRect MessageLabel;
  PixelRect Optimise_Gauge;
  int LabelFontHeight = 0;  // character heights in pixels
  int GaugeFontHeight = 0;
};

// A length in the description's pixels at `screenPixelsPerInch`, rounded as MulDiv rounds.
int ScaledLength(int length, int descriptionPixelsPerInch, int screenPixelsPerInch);
FormLayout LayoutForm(const FormDescription& form, int screenPixelsPerInch);
