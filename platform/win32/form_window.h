#pragma once
// Form2 as a real Win32 window, drawn from the form description: a view the window model
// (vcl.h) paints through. The window exists from the first paint to the close.
#include <memory>

#include "platform/vcl.h"

// `alongside` also sees every paint and close (the standard-error line), or is null.
std::unique_ptr<TWindowView> MakeFormWindow(std::unique_ptr<TWindowView> alongside);
