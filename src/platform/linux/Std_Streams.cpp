#include "platform/Std_Streams.h"

void Binary_Std_Streams() {}
