/*
 * Follows Linux's /proc/self/exe link to the running program and returns its folder, or an empty
 * string when the link cannot be read.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}
