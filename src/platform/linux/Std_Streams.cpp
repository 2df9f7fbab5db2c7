/*
 * Linux stream helpers; only Is_Terminal does any work, by asking isatty about the stream's
 * descriptor.
 */
#include "platform/Std_Streams.h"

#include <unistd.h>

void Binary_Std_Streams() {}

void Attach_Parent_Console() {}

bool Is_Terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }
