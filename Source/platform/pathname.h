// Platform seam of file names: the program takes names (its arguments, the
// names fopen and the system calls here are given) in the system's encoding,
// which std::filesystem need not read its narrow strings in. One
// implementation per platform.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// The path of a program-encoded name; empty when the name is no text of the
// encoding.
std::filesystem::path PathOfName(std::string_view name);

// The program-encoded name of path; false when the encoding cannot hold it,
// also when a character would only come out as another that looks like it.
bool NameOfPath(const std::filesystem::path& path, std::string* name);
