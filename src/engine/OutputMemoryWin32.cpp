#include "OutputMemory.h"

// Windows grants large pages only to holders of a privilege that users lack,
// and only for memory allocated as such: there is nothing to ask for here.
void AdviseLargePages(void*, std::size_t) {}
