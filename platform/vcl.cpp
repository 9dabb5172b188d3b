#include "platform/vcl.h"

TCGauge::TCGauge(TForm2& owner, const GaugeDescription& description)
    : owner_(&owner),
      min_(description.MinValue),
      max_(description.MaxValue),
      progress_(description.Progress),
      enabled_(description.Enabled) {}

int TCGauge::PercentDone() const {
  const long long span = static_cast<long long>(max_) - min_;
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / span);
}

void TCGauge::SetMaxValue(int value) {
  max_ = value < min_ ? min_ : value;
  if (progress_ > max_) progress_ = max_;
  owner_->RedrawGauge();
}

void TCGauge::SetProgress(int value) {
  const int before = PercentDone();
  progress_ = value < min_ ? min_ : (value > max_ ? max_ : value);
  if (PercentDone() != before) owner_->RedrawGauge();
}

TForm2::TForm2(const FormDescription& description)
    : Caption(description.Caption),
      MessageLabel{description.MessageLabel.Caption, description.MessageLabel.Font.Color},
      Optimise_Gauge(*this, description.Optimise_Gauge) {}

void TForm2::Close() {
  if (closed_) return;
  closed_ = true;
  if (view_ != nullptr) view_->Closed(*this);
}

void TForm2::Repaint() {
  if (OnScreen()) view_->Paint(*this);
}

void TForm2::RedrawGauge() {
  if (OnScreen()) view_->GaugeChanged(*this);
}

void TForm2::Activate() {
  // A copy, so that the handler may detach itself while it runs.
  const std::function<void()> handler = OnActivate;
  if (handler) handler();
}

// All work runs on the message loop's thread, so the only pending message that matters here
// is the window's own repaint.
void TApplication::ProcessMessages() {
  if (MainForm != nullptr) MainForm->Repaint();
}
