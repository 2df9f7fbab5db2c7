#pragma once
// The administrator's commands for access: server folder modes and quotas, what staff find in a
// drop-box, relay groups and agents' folders. They write server.ini, which a running server reads
// again at once.
//
//   files mode DIR FOLDER SERVER_FOLDER public-read|drop-box|private
//   files quota DIR FOLDER SERVER_FOLDER MB              (0: none)
//   files list DIR FOLDER SERVER_FOLDER                  (every file, customers' drops marked)
//   files get DIR FOLDER SERVER_FOLDER NAME OUT
//   relay group DIR NAME [FOLDER...]                     (no folder: the group goes)
//   relay agents DIR FOLDER [PREFIX...|off]              (default prefixes kvmControl_ kvmSession_)

#include "server/admin/Server_Admin.h"

int Admin_Files_Mode(const TqAdmin_Args& args);
int Admin_Files_Quota(const TqAdmin_Args& args);
int Admin_Files_List(const TqAdmin_Args& args);
int Admin_Files_Get(const TqAdmin_Args& args);
int Admin_Relay_Group(const TqAdmin_Args& args);
int Admin_Relay_Agents(const TqAdmin_Args& args);
