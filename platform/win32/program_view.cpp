#include "platform/program_view.h"

#include <io.h>

#include <cstdio>

#include "platform/terminal_view.h"
#include "platform/win32/form_window.h"

#include <windows.h>

namespace {

// A window program has no console of its own. Started with a standard error handed over (by
// a build tool, a pipe, a redirection) it writes there; started from a console window, it
// writes to that console; otherwise its failure text has nowhere to go, and the exit status
// alone tells.
void ConnectStandardError() {
  const HANDLE handed = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handed != nullptr && handed != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (std::freopen("CONOUT$", "w", stderr) == nullptr) return;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  ::_dup2(::_fileno(stderr), 2);
}

}  // namespace

// The window shows the run; standard error gets what the Linux build writes there when it is
// no terminal: the line "Invalid Entry Point".
std::unique_ptr<TWindowView> MakeProgramView() {
  ConnectStandardError();
  return MakeFormWindow(MakeTerminalView(2, TerminalSettings{}));
}
