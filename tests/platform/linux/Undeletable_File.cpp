/*
 * Names /proc/self/status, a procfs file that cannot be deleted.
 */
#include "../Undeletable_File.h"

Undeletable_File::Undeletable_File() : path_(u"/proc/self/status") {}

Undeletable_File::~Undeletable_File() = default;
