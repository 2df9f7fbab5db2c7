#pragma once
// orv-server demo DIR: a ready data folder for trying the system out. It holds a catalog of small
// runnable Linux applications (shell scripts) in several categories, two of them behind the catalog
// password "orv-demo" and one hidden, the support desk's folder "ORV Support" with its default
// support profile in "Connection Profiles", the agents' folder "ORV Agents" (its profile only in
// DIR/profiles) in one relay group with it, and a welcome file from the staff in the drop-box
// "Uploaded from Setup". The applications' sources stay in DIR/demo/. Every application is signed
// with the demo's own maker key, made once in DIR/signing/ (Default_Signing_Key). Running it again
// refreshes the catalog.

#include <string>
#include <vector>

inline constexpr const char* Demo_Catalog_Password = "orv-demo";

bool Build_Demo(const std::string& dir, std::string& problem);
int Admin_Demo(const std::vector<std::string>& args);
