#pragma once
// What one request batch may make the server build, spend and write, from [requests] of
// server.ini. Each bounds what a client holding a folder's key (for the supervisor's folder: anyone)
// can cost the server with one request.

#include "client/TqXML_Limits.h"

#include <cstddef>
#include <cstdint>

struct TqRequest_Limits {
    // The longest text of a request document, and the most lines a list of it (fields, users) holds.
    int64_t Max_Text_Bytes = Default_Max_Text_Bytes;
    size_t Max_List_Lines = Default_Max_List_Lines;
    // A batch still running after this long on its worker is abandoned (and rolled back).
    int Cpu_Seconds = 60;
    // Rows one request may write.
    int64_t Max_Rows_Per_Request = 100000;
    // The size a database folder's database may grow to.
    int64_t Database_Quota_Bytes = int64_t(2048) << 20;
};
