#pragma once
// The files a source includes (named as listing/include_directive.h reads them), found where
// gpasm 1.4 finds them and read line by line as gpasm counts their lines.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file's lines as gpasm numbers them: a line ends at LF, a CR right before it is no part of
// the line, and text after the last LF is one more line. False when it cannot be read.
bool ReadGpasmLines(const std::string& path, std::vector<std::string>& lines);

// The folder gpasm searches for headers unless GPUTILS_HEADER_PATH names one, as its usage
// text ("gpasm --help") says; empty when the text does not say.
std::string DefaultHeaderFolder(std::string_view gpasmUsage);

// The header folder of the gputils installation `gpasm` (a path to it) belongs to:
// <prefix>/share/gputils/header beside <prefix>/bin/gpasm, the program's links resolved; empty
// when there is no such folder. It is the folder gpasm's usage text names, without starting
// gpasm a second time to read it.
std::string InstalledHeaderFolder(const std::string& gpasm);

// Finds and reads the files gpasm includes, each read once. gpasm opens the name as it stands
// (from the folder it runs in, or an absolute path); a name without a '/' it then looks for in
// its search folders (the header folder; MpasmWin gives it no -I), first as written, then in
// lower case, in every folder before the next form.
class IncludedFiles {
 public:
  // `searchFolders` is asked once, when a name is first looked for in the folders.
  explicit IncludedFiles(std::function<std::vector<std::string>()> searchFolders);

  // The path gpasm opens for `name`, empty when there is none.
  std::string Find(const std::string& name);
  // The lines of the file `name` stands for, nullptr when it cannot be found or read.
  const std::vector<std::string>* Lines(const std::string& name);

 private:
  std::function<std::vector<std::string>()> askFolders_;
  std::optional<std::vector<std::string>> folders_;
  std::map<std::string, std::optional<std::vector<std::string>>> read_;
};
