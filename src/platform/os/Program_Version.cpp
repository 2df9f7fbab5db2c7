/*
 * Turns the version stored in a program file into text. A missing file gives empty text, a version
 * that cannot be read gives "Error!", and otherwise major and minor are zero-padded.
 */
#include "platform/os/Program_Version.h"

#include "platform/File_Primitives.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdio>

std::u16string File_Version_Text(std::u16string_view path)
{
    if (!File_Exists(path))
        return {};
    TqFile_Version version;
    if (!Os_Read_File_Version(path, version))
        return u"Error!";
    char text[32];
    // The patch number is read but left out of the text.
    std::snprintf(text, sizeof text, "%04u.%03u", version.Major, version.Minor);
    return From_Os_Path(text);
}

std::u16string Program_Version_Text() { return File_Version_Text(Program_Path()); }
