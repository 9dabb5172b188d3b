#pragma once
// The system's way of writing paths, where the program builds one itself.
#include <string>

// The separator the program puts between folder names: '/' on Linux, '\' on Windows.
char PathSeparator();
// The folder part of `path`, without the separator that ends it; empty when it names none.
std::string FolderOf(const std::string& path);
