/*
 * Decides from the arguments whether help was asked for, and supplies the fixed help text. The
 * text names each option MpasmWin takes, gives each option's effect or default, and states the
 * form errors take and where the exit status comes from.
 */
#include "tools/mpasmwin/usage.h"

// Only an argument exactly equal to "--help" counts, wherever it appears. An empty list gives
// false.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--help") return true;
  return false;
}

// A single constant text that ends in a newline. It states that /x and /m are accepted but have no
// effect, and that a first assembly needs /w2 so that message lines do not end up in the rewritten
// source.
std::string MpasmWinUsage() {
  return "Usage: MpasmWin [/e+|-] [/l+|-] [/wN] [/c+|-] [/m+|-] [/q] [/pPROC] [/dSYM=VAL] source\n"
         "\n"
         "Assembles a PIC18 source with gputils' gpasm and writes its listing as BASE.LST beside\n"
         "the source, in the layout velkar-optimiser reads. An option begins with '/' or '-'.\n"
         "\n"
         "  /e+, /e-     also write the errors to BASE.err (default: off)\n"
         "  /l+, /l-     write the listing (default: on)\n"
         "  /x+, /x-     cross-reference file: accepted, none is written\n"
         "  /wN          0: all messages, 1: warnings and errors, 2: errors only\n"
         "  /c+, /c-     symbols case-sensitive (default) or not\n"
         "  /m+, /m-     macro expansion in the listing: accepted; expansions never reach it\n"
         "  /q           quiet: only errors on standard error\n"
         "  /pPROC       processor, as gpasm's -p (18f452)\n"
         "  /dSYM=VAL    define SYM, as gpasm's -D\n"
         "  --help       show this text and exit\n"
         "\n"
         "The first assembly of a program for velkar-optimiser needs /w2: warning and message\n"
         "lines in the listing would be copied into the rewritten source. Errors always reach\n"
         "standard error as FILE:LINE: Error[NNN] text. The exit status is gpasm's.\n";
}
