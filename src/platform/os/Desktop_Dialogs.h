#pragma once
// The file, folder and colour dialogs of the desktop. Windows: the shell's own (the folder browser,
// the common open, save and colour dialogs). Linux: zenity, or kdialog, when installed and a display
// is there; without them the framework's own dialogs answer (the host the user-interface framework
// installs with Set_Framework_Dialog_Host), and until that exists each request is logged and cancelled.

#include "platform/File_Dialogs.h"

#include <memory>

std::shared_ptr<TqFile_Dialog_Host> Desktop_Dialog_Host();
// The hook for the framework's own dialogs; nullptr removes it.
void Set_Framework_Dialog_Host(std::shared_ptr<TqFile_Dialog_Host> host);
// The framework's dialogs when installed, else the host that logs and cancels every request.
std::shared_ptr<TqFile_Dialog_Host> Framework_Dialog_Host();
