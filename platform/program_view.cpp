#include "platform/program_view.h"

#include "platform/terminal_view.h"

std::unique_ptr<TWindowView> MakeProgramView() { return MakeStandardErrorView(); }
