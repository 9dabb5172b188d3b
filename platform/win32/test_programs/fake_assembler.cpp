// A stand-in for MpasmWin in the Windows tests: writes the command line it was given, as the
// system holds it, to the file VELKAR_FAKE_RECORD names; waits VELKAR_FAKE_WAIT_MS
// milliseconds; exits with the code in VELKAR_FAKE_EXIT (0 without it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* record = std::getenv("VELKAR_FAKE_RECORD")) {
    if (std::FILE* file = std::fopen(record, "wb")) {
      std::fputs(::GetCommandLineA(), file);
      std::fclose(file);
    }
  }
  if (const char* wait = std::getenv("VELKAR_FAKE_WAIT_MS")) ::Sleep(static_cast<DWORD>(std::atol(wait)));
  const char* code = std::getenv("VELKAR_FAKE_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
