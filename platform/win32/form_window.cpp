#include "platform/win32/form_window.h"

#include <string>

#include "platform/form_layout.h"

#include <windows.h>

namespace {

constexpr const char* FormClassName = "TForm2";
constexpr const char* ApplicationClassName = "TApplication";

COLORREF ColourOf(TColor color) {
  return IsSystemColor(color) ? ::GetSysColor(static_cast<int>(color & 0xFF)) : static_cast<COLORREF>(color);
}

RECT ToRect(const PixelRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

HFONT MakeFont(const FontDescription& font, int height) {
  return ::CreateFontA(-height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       // windows.h names the character sets as macros; ours are the enum's values.
                       font.Charset == TFontCharset{} ? DEFAULT_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, font.Name.c_str());
}

// What the window shows; painted from this copy, so that a repaint the system asks for
// between two of the program's own shows the window as it was last painted.
struct Shown {
  std::string Caption;
  std::string Label;
  TColor LabelColor = clBlack;
  int Percent = 0;
  bool GaugeEnabled = true;
};

class FormWindow : public TWindowView {
 public:
  explicit FormWindow(std::unique_ptr<TWindowView> alongside) : alongside_(std::move(alongside)) {}
  ~FormWindow() override { Destroy(); }

  void Paint(const TForm2& form) override {
    if (alongside_) alongside_->Paint(form);
    shown_.Caption = form.Caption;
    shown_.Label = form.MessageLabel.Caption;
    shown_.LabelColor = form.MessageLabel.FontColor;
    TakeGauge(form);
    if (!Create()) return;
    ::SetWindowTextA(window_, shown_.Caption.c_str());
    ::InvalidateRect(window_, nullptr, FALSE);
    // The message loop runs: the window paints, and anything else waiting is handled.
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }

  // The gauge draws itself at once, without the message loop.
  void GaugeChanged(const TForm2& form) override {
    if (alongside_) alongside_->GaugeChanged(form);
    TakeGauge(form);
    if (window_ == nullptr) return;
    HDC dc = ::GetDC(window_);
    DrawGauge(dc);
    ::ReleaseDC(window_, dc);
  }

  void Closed(const TForm2& form) override {
    if (alongside_) alongside_->Closed(form);
    Destroy();
  }

  void PassOn(std::string_view text) override {
    if (alongside_) alongside_->PassOn(text);
  }

 private:
  void TakeGauge(const TForm2& form) {
    shown_.Percent = form.Optimise_Gauge.PercentDone();
    shown_.GaugeEnabled = form.Optimise_Gauge.Enabled();
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      self->DrawAll(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    // Nothing to click: the window closes itself when the run ends.
    if (message == WM_CLOSE) return 0;
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  bool Create() {
    if (window_ != nullptr) return true;
    const FormDescription& description = Form2Description();
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    windowClass.lpszClassName = FormClassName;
    ::RegisterClassA(&windowClass);
    windowClass.lpszClassName = ApplicationClassName;
    windowClass.hIcon = nullptr;
    ::RegisterClassA(&windowClass);

    // The application's own hidden top-level window owns the form, and as a tool window
    // it gives the program no taskbar button.
    application_ = ::CreateWindowExA(0, ApplicationClassName, "Velkar 18F Optimiser", WS_POPUP, 0, 0, 0, 0, nullptr,
                                     nullptr, instance, nullptr);
    if (application_ != nullptr)
      ::SetWindowLongA(application_, GWL_EXSTYLE, ::GetWindowLongA(application_, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);

    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    layout_ = LayoutForm(description, pixelsPerInch);

    // A single fixed border with a caption and no border icons (no system menu, so no
    // minimise, maximise or close button either).
    const DWORD style = WS_POPUP | WS_CAPTION;
    RECT outer{0, 0, layout_.ClientWidth, layout_.ClientHeight};
    ::AdjustWindowRectEx(&outer, style, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    window_ = ::CreateWindowExA(0, FormClassName, shown_.Caption.c_str(), style, left, top, width, height,
                                application_, nullptr, instance, this);
    if (window_ == nullptr) return false;
    labelFont_ = MakeFont(description.MessageLabel.Font, layout_.LabelFontHeight);
    gaugeFont_ = MakeFont(description.Optimise_Gauge.Font, layout_.GaugeFontHeight);
    ::ShowWindow(window_, SW_SHOWNORMAL);
    return true;
  }

  void Destroy() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (application_ != nullptr) ::DestroyWindow(application_);
    if (labelFont_ != nullptr) ::DeleteObject(labelFont_);
    if (gaugeFont_ != nullptr) ::DeleteObject(gaugeFont_);
    window_ = application_ = nullptr;
    labelFont_ = gaugeFont_ = nullptr;
  }

  void DrawAll(HDC dc) {
    const FormDescription& description = Form2Description();
    RECT client{0, 0, layout_.ClientWidth, layout_.ClientHeight};
    HBRUSH face = ::CreateSolidBrush(ColourOf(description.Color));
    ::FillRect(dc, &client, face);
    ::DeleteObject(face);
    // A lowered outer and a raised inner bevel, one pixel each.
    for (const PanelLayout& panel : layout_.Panels) {
      if (!panel.Bevelled) continue;
      RECT edge = ToRect(panel.Rect);
      ::DrawEdge(dc, &edge, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
    }
    RECT label = ToRect(layout_.MessageLabel);
    HGDIOBJ before = ::SelectObject(dc, labelFont_);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColourOf(shown_.LabelColor));
    ::DrawTextA(dc, shown_.Label.c_str(), static_cast<int>(shown_.Label.size()), &label,
                DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, before);
    DrawGauge(dc);
  }

  // The bar filled from the left in proportion, the percentage centred on it; drawn off
  // screen first, so that a redraw never flickers.
  void DrawGauge(HDC dc) {
    const GaugeDescription& gauge = Form2Description().Optimise_Gauge;
    const PixelRect& place = layout_.Optimise_Gauge;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, place.Width(), place.Height());
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    RECT whole{0, 0, place.Width(), place.Height()};
    HBRUSH back = ::CreateSolidBrush(ColourOf(gauge.BackColor));
    ::FillRect(memory, &whole, back);
    ::DeleteObject(back);
    RECT filled{0, 0, place.Width() * shown_.Percent / 100, place.Height()};
    HBRUSH fore = ::CreateSolidBrush(ColourOf(gauge.ForeColor));
    ::FillRect(memory, &filled, fore);
    ::DeleteObject(fore);
    const std::string text = std::to_string(shown_.Percent) + "%";
    HGDIOBJ oldFont = ::SelectObject(memory, gaugeFont_);
    ::SetBkMode(memory, TRANSPARENT);
    ::SetTextColor(memory, shown_.GaugeEnabled ? ColourOf(gauge.Font.Color) : ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextA(memory, text.c_str(), static_cast<int>(text.size()), &whole,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(memory, oldFont);
    ::BitBlt(dc, place.Left, place.Top, place.Width(), place.Height(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
  }

  std::unique_ptr<TWindowView> alongside_;
  Shown shown_;
  FormLayout layout_;
  HWND window_ = nullptr;
  HWND application_ = nullptr;
  HFONT labelFont_ = nullptr;
  HFONT gaugeFont_ = nullptr;
};

}  // namespace

std::unique_ptr<TWindowView> MakeFormWindow(std::unique_ptr<TWindowView> alongside) {
  return std::make_unique<FormWindow>(std::move(alongside));
}
