#pragma once
// Replacing a file whole or not at all: the new content goes to a temporary file beside the
// target (in the same file system, so that a rename can replace the target), and is renamed
// over the target only once it is complete and on disk. A kill or a full disk part way
// leaves the target as it was, and at worst a temporary file beside it.
//
// Every temporary file or folder is named after its target, "<target>.velkar-tmp-XXXXXX"
// (six letters or digits), and locked by its writer for as long as the writer lives, so
// that the next run can tell what a killed writer left behind from what another process is
// still writing.
#include <string>

// What it asks of the system, each returning 0 or the errno value of the failure
// (file_replace.cpp, win32/file_replace.cpp):
// The file behind `fd` gets the permissions of `target`, or those of a new file when there
// is no target yet.
int TakePermissionsOf(int fd, const std::string& target);
int SyncToDisk(int fd);
// Renames `from` to `to`, replacing `to` in one step when it exists.
int ReplaceByRename(const std::string& from, const std::string& to);

// Whether `path` names the very file open as `fd`, not merely one with the same bytes.
bool IsFileOf(int fd, const std::string& path);

// Creates and locks a temporary file for `target` in the target's folder. Returns its
// descriptor and puts its path in `temp`; -1 with errno set when none can be created.
int CreateTempBeside(const std::string& target, std::string& temp);

// Gives the plain file `target` a second name, a temporary name of the target's, and locks
// it as a writer locks its temporary file; no room is needed for it. Returns the descriptor
// that holds the lock and puts the name in `temp`; -1 with errno set where there can be no
// second name: a file system without hard links, a target that is no plain file (a symbolic
// link would get a second link, which no lock can hold), and always on Windows.
int LinkTempBeside(const std::string& target, std::string& temp);

// A temporary folder for `target`, locked as above; the open descriptor of the folder, or -1
// with errno set. The folder is the caller's to empty and remove.
int CreateTempFolderBeside(const std::string& target, std::string& folder);

// Writes `bytes` to a new temporary file for `target`, with the target's permissions, and
// puts it on disk (replace_whole.cpp, the same on every system). Returns its descriptor, still
// open and so still locked, and puts its path in `temp`; -1 with errno set, and no file left,
// when a step fails.
int WriteTempBeside(const std::string& target, const std::string& bytes, std::string& temp);

// Writes `bytes` as the new content of `target`, keeping its permissions. Returns 0, or the
// errno value of the step that failed, in which case the target is untouched.
int ReplaceFile(const std::string& target, const std::string& bytes);

// Removes the temporary files and folders of `target` that no writer holds any more: those
// of a writer that was killed. Nothing else is touched, whatever its name.
void RemoveLeftoverTemps(const std::string& target);
