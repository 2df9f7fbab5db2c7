/*
 * Cleans and stores a database folder object's name through Clean_Schema_Name.
 */
#include "data/TqDB_Object.h"

#include "data/Schema_Names.h"

void TqDB_Object::Set_FolderName(std::u16string_view name)
{
    folder_name_ = Clean_Schema_Name(name, u"Wrong Folder Name");
}
