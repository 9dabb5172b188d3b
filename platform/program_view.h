#pragma once
// How the progress window shows where the program runs: on Linux as a status line on
// standard error (terminal_view.h), on Windows as a real window on the desktop.
#include <memory>

#include "platform/vcl.h"

std::unique_ptr<TWindowView> MakeProgramView();
