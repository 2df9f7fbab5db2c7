#include "wine/Wine_Program.h"

#include <algorithm>
#include <cstdlib>

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Windows_Path(const std::filesystem::path& path)
{
    return "Z:" + path.string();
}

std::string Linux_Path(std::string text)
{
    if (text.rfind("Z:", 0) == 0)
        text.erase(0, 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::vector<std::string> Wine_Argv(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), {Environment("ORV_WINE_RUN"), Environment("ORV_WINE_PREFIX"), program});
    return args;
}
