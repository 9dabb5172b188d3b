#pragma once
// MpasmWin --help: the options it takes, on standard output. Asked for only by a person; the
// optimiser never passes it.
#include <string>
#include <vector>

bool AsksForHelp(const std::vector<std::string>& args);
std::string MpasmWinUsage();
