#pragma once
// The single-instance lock: an exclusive lock on a file named after the instance name in the user's
// runtime folder. The operating system releases it when the process ends, however it ends.

#include <string>
#include <string_view>

enum class TqInstance_Lock { Taken, Held_Elsewhere, Unavailable };

// Takes the lock for the rest of the process's life.
TqInstance_Lock Take_Instance_Lock(std::u16string_view instance_name);

// $XDG_RUNTIME_DIR when it is an absolute folder, else a private folder of the user under the temporary
// folder (created with mode 0700, refused when another user owns it); empty when neither is usable.
std::u16string Runtime_Folder();
