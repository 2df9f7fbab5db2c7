#pragma once
// The standard input, output and error of a program whose streams carry data (orv-cli's rows,
// compressed bytes, CR LF clipboard text): bytes pass as they are. Windows' C runtime opens them in
// text mode, which would write "\n" as CR LF and read CR LF as "\n"; on Linux they already pass as
// they are.

void Binary_Std_Streams();
