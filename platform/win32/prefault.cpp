#include "platform/prefault.h"

// Windows maps committed pages in as they are first written; nothing is asked for ahead.
void PrefaultForWriting(char*, std::size_t) {}
