#include "shell/program_options.h"

#include <string_view>

namespace {

constexpr std::string_view ReportOption = "--report=";

}  // namespace

ProgramOptions ReadProgramOptions(const std::vector<std::string>& args) {
  ProgramOptions options;
  for (const std::string& arg : args) {
    if (options.request == ProgramOptions::Request::Run) {
      if (arg == "--help") options.request = ProgramOptions::Request::Help;
      else if (arg == "--version") options.request = ProgramOptions::Request::Version;
    }
    if (std::string_view(arg).substr(0, ReportOption.size()) == ReportOption)
      options.reportFile = arg.substr(ReportOption.size());
  }
  return options;
}

std::string UsageText() {
  return "Usage: velkar-optimiser [-lLEVEL] [-iDIR] [-r] [--report=FILE] path/to/prog.LST\n"
         "       velkar-optimiser --help | --version\n"
         "\n"
         "Rewrites prog.S, the PIC18 assembler source beside the listing prog.LST, in place:\n"
         "each call, jump and bit-test placeholder becomes the shortest form that reaches its\n"
         "label, overridden bank selects are dropped, and the source is assembled again with\n"
         "MpasmWin (/e+ /l+ /x- /w2 /c- /m+ /q). The listing is written back tidied.\n"
         "\n"
         "Options (a value follows its letter in the same argument, as in -l3):\n"
         "  -lN, -LN        optimisation level, decimal, modulo 256 (default 1)\n"
         "  -iDIR, -IDIR    folder of the assembler MpasmWin (default: Includes beside the program)\n"
         "  -r, -R          choose each form by its final distance, up to the PIC18's real reach;\n"
         "                  at level 3 and above fold the STATUS tests with them and assemble once\n"
         "  --report=FILE   write what the run did and the code size before and after to FILE, as JSON\n"
         "  --help          show this text and exit\n"
         "  --version       show the name and version and exit\n"
         "Any other -x is accepted without effect. The last argument that does not begin with\n"
         "'-' is the listing; its extension must be .LST in any letter case.\n"
         "\n"
         "Levels:\n"
         "  0, 1       shorten calls and jumps, drop overridden bank selects, assemble, tidy the listing\n"
         "  2          as 1; a jump over exactly one instruction word may become a single skip\n"
         "  3 to 254   as 2, then fold STATUS bit tests with near branches, assemble again\n"
         "  255        nothing at all\n"
         "\n"
         "Exit status: 0 the run completed, 1 it failed (the reason on standard error; the source\n"
         "and the listing as they were, the source it wrote kept as prog.S.failed), 2 the listing\n"
         "path is unusable (Invalid Entry Point).\n";
}

std::string VersionText() { return std::string("velkar-optimiser ") + VELKAR_VERSION + "\n"; }
