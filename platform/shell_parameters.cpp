#include "platform/shell_start.h"

std::string ShellParameters(const std::vector<std::string>& options, const std::string& file) {
  std::string parameters;
  for (const std::string& option : options) parameters += " " + option;
  return parameters + " \"" + file + "\"";
}
