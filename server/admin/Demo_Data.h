#pragma once
// orv-server demo DIR: a ready data folder for trying the system out. It holds a catalog of small
// runnable Linux applications (shell scripts) in several categories, two of them behind the catalog
// password "orv-demo" and one hidden, the support agents' folder "ORV Support" with its default
// support profile in "Connection Profiles", and a welcome file in "Uploaded from Setup". The
// applications' sources stay in DIR/demo/. Running it again refreshes the catalog.

#include <string>
#include <vector>

inline constexpr const char* Demo_Catalog_Password = "orv-demo";

bool Build_Demo(const std::string& dir, std::string& problem);
int Admin_Demo(const std::vector<std::string>& args);
