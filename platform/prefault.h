#pragma once
// Fresh memory is mapped in one page at a time, each at the price of a fault, and a fault is
// dear on a virtual machine (about 9 us a page here, against 4 us for pages asked for in one
// call). A buffer about to be filled a long stretch at a time is mapped in ahead.
#include <cstddef>

// Maps in the pages of [begin, begin + bytes) for writing; where the system cannot, the pages
// are mapped in as they are first written, as always.
void PrefaultForWriting(char* begin, std::size_t bytes);
