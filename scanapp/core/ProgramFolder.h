// The folder of the running program, where its libraries and helper programs lie.
#pragma once

#include <string>

// With its final separator; empty when the program's file cannot be found.
std::string programFolder();
