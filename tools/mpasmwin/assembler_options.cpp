#include "tools/mpasmwin/assembler_options.h"

#include "listing/scanner.h"

namespace {

bool IsOption(const std::string& arg) { return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-'); }

// "+" or nothing switches on, "-" switches off.
bool SwitchValue(const std::string& value) { return value != "-"; }

void ApplyOption(const std::string& arg, AssemblerOptions& options) {
  const char letter = LowerAscii(arg[1]);
  const std::string value = arg.substr(2);
  switch (letter) {
    case 'e': options.errorFile = SwitchValue(value); break;
    case 'l': options.listing = SwitchValue(value); break;
    case 'c': options.caseSensitive = SwitchValue(value); break;
    case 'q': options.quiet = SwitchValue(value); break;
    case 'w':
      if (value.size() == 1 && value[0] >= '0' && value[0] <= '2') options.warningLevel = value[0] - '0';
      break;
    case 'p':
      if (!value.empty()) options.processor = value;
      break;
    case 'd':
      if (!value.empty()) options.defines.push_back(value);
      break;
    // Macro expansion (/m) changes nothing: see GpasmArguments. Cross-reference, radix, tab
    // size, ...: nothing gpasm needs.
    default: break;
  }
}

}  // namespace

bool ParseAssemblerOptions(const std::vector<std::string>& args, AssemblerOptions& options) {
  if (args.empty()) return false;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (IsOption(args[i])) ApplyOption(args[i], options);
  options.source = args.back();
  return !options.source.empty();
}

std::string BaseNameOf(const std::string& source) {
  const std::size_t dot = source.rfind('.');
  const std::size_t slash = source.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source;
  return source.substr(0, dot);
}

std::string SourceArgument(const AssemblerOptions& options) {
  if (options.source.empty() || options.source[0] != '-') return options.source;
  std::string source = "./";
  source += options.source;
  return source;
}

std::vector<std::string> GpasmArguments(const AssemblerOptions& options, const std::string& output) {
  // MPASM's layout of the symbol table (name and value in two columns) and its reading of
  // the source.
  std::vector<std::string> args = {"--mpasm-compatible"};
  if (options.warningLevel >= 0) args.insert(args.end(), {"-w", std::to_string(options.warningLevel)});
  if (!options.caseSensitive) args.push_back("-i");
  // No -q even for /q: gpasm's -q empties the error file as well. MpasmWin hides the
  // warnings and messages of a quiet assembly itself.
  if (options.errorFile) args.push_back("-k");
  // The listing must hold every line of the main source, which the optimiser writes back
  // from it: -L lists the lines between NOLIST and LIST too. With macro expansion off gpasm
  // leaves the lines of a WHILE loop out of the listing, so it is always on (a source's
  // EXPAND and NOEXPAND give way to it); the lines of the expansions never reach MpasmWin's
  // listing, whatever /m says (see KeepMainSourceLines).
  args.insert(args.end(), {"-L", "--expand=ON"});
  if (!options.processor.empty()) args.insert(args.end(), {"-p", options.processor});
  for (const std::string& define : options.defines) args.insert(args.end(), {"-D", define});
  // Without -o gpasm names its files after the source path cut at its first dot, which may
  // stand in a folder's name.
  args.insert(args.end(), {"-o", output, SourceArgument(options)});
  return args;
}
