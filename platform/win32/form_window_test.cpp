// The progress window as a real Win32 window: its frame, size, place and owner, drawn from
// the form description.
#include "platform/win32/form_window.h"

#include <gtest/gtest.h>

#include "platform/form_layout.h"
#include "platform/platform_test_support.h"

#include <windows.h>

namespace {

HWND FindForm() { return ::FindWindowA("TForm2", nullptr); }

int ScreenPixelsPerInch() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(FormWindow, AppearsAtTheFirstPaintAndGoesAtTheClose) {
  TestWindow window;
  const auto view = MakeFormWindow(nullptr);
  window.Form2.AttachView(view.get());
  EXPECT_EQ(FindForm(), nullptr);
  window.Application.ProcessMessages();
  const HWND form = FindForm();
  ASSERT_NE(form, nullptr);
  char caption[64] = {};
  ::GetWindowTextA(form, caption, sizeof caption);
  EXPECT_STREQ(caption, "Velkar Optimiser");
  EXPECT_TRUE(::IsWindowVisible(form));
  window.Form2.Close();
  EXPECT_FALSE(::IsWindow(form));
  window.Form2.AttachView(nullptr);
}

TEST(FormWindow, FixedSingleBorderWithoutIconsCentredOwnedByAToolWindow) {
  TestWindow window;
  const auto view = MakeFormWindow(nullptr);
  window.Form2.AttachView(view.get());
  window.Application.ProcessMessages();
  const HWND form = FindForm();
  ASSERT_NE(form, nullptr);

  const FormLayout layout = LayoutForm(Form2Description(), ScreenPixelsPerInch());
  RECT client;
  ::GetClientRect(form, &client);
  EXPECT_EQ(client.right, layout.ClientWidth);
  EXPECT_EQ(client.bottom, layout.ClientHeight);

  const LONG style = ::GetWindowLongA(form, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

  RECT outer;
  ::GetWindowRect(form, &outer);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_LE(std::abs(outer.left + outer.right - screenWidth), 1);
  EXPECT_LE(std::abs(outer.top + outer.bottom - screenHeight), 1);

  const HWND owner = ::GetWindow(form, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(::GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_FALSE(::IsWindowVisible(owner));
  window.Form2.Close();
  window.Form2.AttachView(nullptr);
}

}  // namespace
