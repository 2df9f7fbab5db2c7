#pragma once
// The operating-system half of the switches: the arguments the process was started with, in UTF-8,
// program path first. Empty when they cannot be read.

#include <string>
#include <vector>

std::vector<std::string> Process_Arguments();
