#include "../Undeletable_File.h"

#include "platform/File_Handles.h"
#include "support/Test_Bytes.h"

Undeletable_File::Undeletable_File() : path_(folder_.File("held.txt"))
{
    Write_File(folder_.Path() / "held.txt", "held");
    holder_ = Open_File_Handle(path_, 0);  // others may read it, nobody may delete it
}

Undeletable_File::~Undeletable_File() { Close_Handle(holder_, u"Undeletable_File"); }
