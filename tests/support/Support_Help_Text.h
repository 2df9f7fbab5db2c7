#pragma once
// The longest caption of the application, the support page's help text, for the markup tests and the
// markup benchmark.

#include <string>

inline const std::u16string Support_Help_Text =
    u"<b>Allow ORV support agent to control your computer remotely.</b>\r\n\r\nBy using this tool you agree to "
    u"allow ORV Support Agent to <u>Temporarily</u> remotely control your computer.\r\nThe connection is made "
    u"through ORV secure server (on port 80 or 5902) while the data is compressed\r\nand encrypted.\r\n\r\nThe "
    u"remote support session, applies only for your <u>screen, mouse & keyboard capture</u>.\r\nFile sharing is "
    u"NOT possible.\r\n\r\nThe remote support session can be <u>stopped anytime</u>, simply by closing this "
    u"application!\r\n\r\n<color=red><arrow> Firstly, contact the support agent via Phone or Skype and only then "
    u"press the connect button!";
