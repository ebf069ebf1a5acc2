#pragma once

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A file as Windows itself spells its name: UTF-16, for the wide calls. The tests' names are
// written in UTF-8 inside and must come out here as the very same names.
inline std::wstring Wide(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
    return wide;
}

// The bytes of the file of that wide name, or "(missing)", or "(error N)".
inline std::string ReadWide(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? "(missing)"
                   : "(error " + std::to_string(error) + ")";
    }
    std::string bytes;
    char piece[4096];
    DWORD n = 0;
    while (ReadFile(file, piece, sizeof piece, &n, nullptr) && n > 0)
        bytes.append(piece, n);
    CloseHandle(file);
    return bytes;
}

// Writes the file of that wide name.
inline bool WriteWide(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    const bool written =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
        n == bytes.size();
    return CloseHandle(file) && written;
}
