#include "platform/form_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FormLayout, AtTheDescriptionsOwnResolutionPlacesAreClientRelative) {
  const FormLayout layout = LayoutForm(Form2Description(), 106);
  EXPECT_EQ(layout.ClientWidth, 201);
  EXPECT_EQ(layout.ClientHeight, 60);
  ASSERT_EQ(layout.Panels.size(), 4u);
  EXPECT_EQ(layout.Panels[0].Rect, (PixelRect{0, 0, 201, 25}));  // Panel1
  EXPECT_TRUE(layout.Panels[0].Bevelled);
  EXPECT_EQ(layout.Panels[1].Rect, (PixelRect{2, 2, 199, 6}));  // Panel3, inside Panel1
  EXPECT_FALSE(layout.Panels[1].Bevelled);
  EXPECT_EQ(layout.Panels[3].Rect, (PixelRect{0, 25, 201, 57}));  // Panel4
  EXPECT_EQ(layout.MessageLabel, (PixelRect{2, 6, 199, 21}));
  EXPECT_EQ(layout.Optimise_Gauge, (PixelRect{8, 32, 194, 49}));  // 8, 7 inside Panel4
  EXPECT_EQ(layout.LabelFontHeight, 12);
  EXPECT_EQ(layout.GaugeFontHeight, 11);
}

TEST(FormLayout, ScalesToTheScreenAndNeighboursStillMeet) {
  const FormLayout layout = LayoutForm(Form2Description(), 96);
  EXPECT_EQ(layout.ClientWidth, 182);  // 201 * 96 / 106, rounded
  EXPECT_EQ(layout.ClientHeight, 54);
  EXPECT_EQ(layout.Panels[0].Rect.Bottom, layout.Panels[3].Rect.Top);
  EXPECT_EQ(layout.Optimise_Gauge, (PixelRect{7, 29, 176, 44}));
  EXPECT_EQ(layout.LabelFontHeight, 11);
  EXPECT_EQ(ScaledLength(-12, 106, 212), -24);
}

}  // namespace
