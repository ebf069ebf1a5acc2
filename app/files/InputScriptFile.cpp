#include "app/files/InputScriptFile.h"

#include "app/files/FileAccess.h"

#include <stdexcept>

TInputScript ReadInputScriptFile(const std::string& path)
{
    const TFileRead read = ReadWholeFile(path, MaxInputScriptBytes);
    if (read.Result != TFileRead::TResult::Ok)
        throw std::runtime_error("cannot read " + path + ": " + read.Error);
    try {
        return TInputScript::Parse(read.Bytes);
    } catch (const EInputScriptError& e) {
        throw std::runtime_error(path + ":" + std::to_string(e.Line) + ": " + e.What);
    }
}
