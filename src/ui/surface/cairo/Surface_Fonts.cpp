/*
 * Pins the surfaces' font files through the shared Pango text instance.
 */
#include "ui/surface/Surface_Fonts.h"

#include "ui/surface/cairo/TqPango_Text.h"

bool Pin_Surface_Fonts(const std::vector<std::string>& files) { return TqPango_Text::Instance().Pin_Fonts(files); }
