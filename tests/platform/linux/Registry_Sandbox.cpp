/*
 * Sends registry writes to a temporary folder through XDG_CONFIG_HOME and puts keys under
 * Software\\.
 */
#include "../Registry_Sandbox.h"

Registry_Sandbox::Registry_Sandbox() { environment_.Set("XDG_CONFIG_HOME", folder_.Path().string()); }

Registry_Sandbox::~Registry_Sandbox() = default;

std::u16string Registry_Sandbox::Key(const std::u16string& name) const { return u"Software\\" + name; }
