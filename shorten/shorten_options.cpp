#include "shorten/shorten_options.h"

#include "shell/optimise_main.h"

namespace {

bool ParseLevel(const std::string& text, unsigned& level) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  level = static_cast<unsigned>(std::stoul(text));
  return level <= 254;
}

}  // namespace

std::string DefaultOutputFor(const std::string& source) {
  const std::string extension = ExtensionOf(source);
  return source.substr(0, source.size() - extension.size()) + ".short" + (extension.empty() ? ".asm" : extension);
}

ShortenOptions ReadShortenOptions(const std::vector<std::string>& args) {
  ShortenOptions options;
  const auto wrong = [&options](const std::string& why) {
    if (options.request != ShortenOptions::Request::Wrong) options.wrong = why;
    options.request = ShortenOptions::Request::Wrong;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      options.request = ShortenOptions::Request::Help;
      return options;
    }
    if (arg == "--version") {
      options.request = ShortenOptions::Request::Version;
      return options;
    }
    if (arg.rfind("--report=", 0) == 0) {
      options.report = arg.substr(9);
      if (options.report.empty()) wrong("--report= needs a file name");
    } else if (arg == "--margins") {
      options.relaxToReach = false;
    } else if (arg == "-r" || arg == "-R") {
      options.relaxToReach = true;
    } else if (arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'l' || arg[1] == 'L')) {
      if (!ParseLevel(arg.substr(2), options.level)) wrong(arg + ": the level is a number from 0 to 254");
    } else if (arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'i' || arg[1] == 'I')) {
      options.assemblerDir = arg.substr(2);
    } else if (arg.rfind("-p", 0) == 0) {
      options.processor = arg.substr(2);
      if (options.processor.empty()) wrong("-p needs a processor, as in -p18f452");
    } else if (arg.rfind("-D", 0) == 0) {
      if (arg.size() == 2) wrong("-D needs a symbol, as in -DDEBUG or -DCLOCK=4");
      else options.defines.push_back(arg.substr(2));
    } else if (arg == "-o") {
      if (i + 1 == args.size()) wrong("-o needs a file name, or - for standard output");
      else options.output = args[++i];
    } else if (arg.rfind("-o", 0) == 0) {
      options.output = arg.substr(2);
    } else if (arg.size() > 1 && arg[0] == '-') {
      wrong(arg + ": no such option (--help lists them)");
    } else if (!options.source.empty()) {
      wrong("one program at a time: " + options.source + " and " + arg);
    } else {
      options.source = arg;
    }
  }
  if (options.request == ShortenOptions::Request::Run && options.source.empty()) wrong("no program given");
  if (options.output.empty() && !options.source.empty()) options.output = DefaultOutputFor(options.source);
  return options;
}

std::string ShortenUsageText() {
  return "Usage: velkar-shorten [-lLEVEL] [-r | --margins] [-iDIR] [-pPROC] [-DSYM[=VAL]] [-o OUT]\n"
         "                      [--report=FILE] prog.asm\n"
         "       velkar-shorten --help | --version\n"
         "\n"
         "Shortens a PIC18 assembler program written for gpasm in absolute mode: each CALL,\n"
         "RCALL, GOTO and BRA to a label, and each BTFSC/BTFSS followed by a GOTO or BRA, gets\n"
         "the shortest form that reaches (RCALL, BRA, BZ..BNN, a single skip), a MOVLB that the\n"
         "next one overrides goes, and the program is written to OUT as the user wrote it, with\n"
         "only those instructions changed. prog.asm and the files beside it are never changed.\n"
         "\n"
         "Options:\n"
         "  -lN          level 0 to 254 (default 3): 0 and 1 shorten calls and jumps, make a\n"
         "               STATUS bit test and its jump one branch (BTFSC STATUS,2 + GOTO -> BZ)\n"
         "               and drop bank selects; 2 also lets a jump over one word become a\n"
         "               single skip; 3 also folds the STATUS tests with a BRA left as written\n"
         "  -r           each form by its final distance, up to the PIC18's real reach (default)\n"
         "  --margins    each form within margins of the first listing's distances, and RCALL,\n"
         "               BRA and BTFSx + BRA left as written (they could only grow)\n"
         "  -iDIR        folder of the assembler MpasmWin (default: Includes beside the program)\n"
         "  -pPROC       the processor, for a program that does not name it (as gpasm -p)\n"
         "  -DSYM[=VAL]  define a symbol for the assembly (as gpasm -D); may be repeated\n"
         "  -o OUT       where the shortened program goes (default: prog.short.asm beside\n"
         "               prog.asm; - for standard output), whole or not at all\n"
         "  --report=F   write what was changed and what was left alone, and why, to F as JSON\n"
         "\n"
         "The defaults give the smallest program that is right: level 3 does all a level can,\n"
         "and -r lets every form go as far as the PIC18 reaches from where it ends up, which the\n"
         "assembler checks. The shortened program is assembled again and must make the very\n"
         "code the optimiser made, or nothing is written.\n"
         "\n"
         "Left as written, and said so: operands that are not a plain label (numbers, $,\n"
         "expressions), CALL ...,FAST, instructions in macro definitions, WHILE loops and\n"
         "included files, the reset vector's jumps, and code whose size the program relies on:\n"
         "computed jumps and jump tables, code that $-relative operands, numbers or label\n"
         "differences measure, the code after calls where the program moves return addresses,\n"
         "and lines marked in their comment with velkar:keep (or from velkar:keep-from to\n"
         "velkar:keep-to).\n"
         "A relocatable program (CODE, UDATA sections for the linker) is refused.\n"
         "\n"
         "Assemble from the folder your own gpasm runs in: include files are found from it.\n"
         "Exit status: 0 written, 1 failed (the reason on standard error), 2 wrong command line.\n";
}

std::string ShortenVersionText() { return std::string("velkar-shorten ") + VELKAR_VERSION + "\n"; }
