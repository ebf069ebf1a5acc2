/*
 * Turns a recorded flight, given as a file or as a link, into a parsed input script. Reading and
 * decoding errors are rethrown with a message that says which input was at fault.
 */
#include "app/files/InputScriptFile.h"

#include "app/files/FileAccess.h"
#include "flights/FlightLink.h"

#include <stdexcept>
#include <sys/stat.h>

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

TInputScript ReadRecordedFlight(const std::string& fileOrLink)
{
    struct stat status {};
    // lstat also finds a dangling symbolic link, so such a name is reported as an unreadable file
    // instead of being decoded.
    if (lstat(fileOrLink.c_str(), &status) == 0 || !LooksLikeFlightLink(fileOrLink))
        return ReadInputScriptFile(fileOrLink);
    try {
        return TInputScript::Parse(DecodeFlightLink(fileOrLink).Recording);
    } catch (const EFlightLinkError& e) {
        // With a '#' it can hardly be a file name, so the decoder's message stands alone.
        if (fileOrLink.find('#') != std::string::npos)
            throw std::runtime_error(e.what());
        // A bare code might have been meant as a file's name.
        constexpr std::size_t shown = 24;
        // A code of 30 characters is cut to 24 and "..."; one of 24 is shown whole.
        throw std::runtime_error("no file '" + fileOrLink.substr(0, shown) +
                                 (fileOrLink.size() > shown ? "...'" : "'") +
                                 ", and as a flight link: " + e.what());
    }
}
