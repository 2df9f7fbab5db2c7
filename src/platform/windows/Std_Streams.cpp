#include "platform/Std_Streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

void Binary_Std_Streams()
{
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
}
