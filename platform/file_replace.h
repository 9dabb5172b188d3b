#pragma once
// What writing a file whole or not at all asks of the system: a new file that takes the
// target's permissions, its data on the disk, and a rename that replaces the target.
// Each returns 0, or the errno value of the failure.
#include <string>

// The file behind `fd` gets the permissions of `target`, or those of a new file when there
// is no target yet.
int TakePermissionsOf(int fd, const std::string& target);
int SyncToDisk(int fd);
// Renames `from` to `to`, replacing `to` in one step when it exists.
int ReplaceByRename(const std::string& from, const std::string& to);
