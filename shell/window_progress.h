#pragma once
// The progress window as the readers and passes see it: the message label, the gauge, and
// the message loop's repaint.
#include <string_view>

#include "listing/progress.h"
#include "platform/vcl.h"

class WindowProgress : public Progress {
 public:
  WindowProgress(TApplication& application, TForm2& form) : application_(application), form_(form) {}
  void SetMessage(std::string_view text) override { form_.MessageLabel.Caption = text; }
  void SetMaximum(int maximum) override { form_.Optimise_Gauge.SetMaxValue(maximum); }
  void SetPosition(int position) override { form_.Optimise_Gauge.SetProgress(position); }
  void ProcessMessages() override { application_.ProcessMessages(); }

 private:
  TApplication& application_;
  TForm2& form_;
};
