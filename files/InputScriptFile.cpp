#include "files/InputScriptFile.h"

#include "core/Utf8.h"
#include "files/FileAccess.h"
#include "flights/FlightLink.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
// The flight in a file's text: the link it holds, or the recording it is.
TInputScript FlightInText(const std::string& name, std::string_view text)
{
    text = WithoutByteOrderMark(text);
    TInputScript flight;
    if (HoldsFlightLink(text)) {
        try {
            flight = TInputScript::Parse(DecodeFlightLink(text).Recording);
        } catch (const EFlightLinkError& e) {
            throw std::runtime_error(name + ": " + e.what());
        }
    } else {
        try {
            flight = TInputScript::Parse(text);
        } catch (const EInputScriptError& e) {
            throw std::runtime_error(name + ":" + std::to_string(e.Line) + ": " + e.What);
        }
    }
    // An empty file, comments alone or a file the system shows as empty (/proc's) play nothing.
    if (flight.LastTick() == 0)
        throw std::runtime_error(name + ": the flight holds no ticks: there is nothing to play");
    return flight;
}

// Standard input to its end: a pipe, a file or a terminal. One that stays quiet is waited for
// until giveUp says otherwise.
std::string ReadStandardInput(const std::function<bool()>& giveUp)
{
    const auto fail = [](const std::string& why) {
        throw std::runtime_error("cannot read standard input: " + why);
    };
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const std::ptrdiff_t n = ReadSome(StandardInput(), chunk, sizeof chunk);
        if (n == 0)
            return bytes;
        if (n > 0) {
            if (bytes.size() + static_cast<std::size_t>(n) > MaxInputScriptBytes)
                fail("it is larger than " + std::to_string(MaxInputScriptBytes) + " bytes");
            bytes.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
            if (giveUp && giveUp())
                fail("ended while waiting for it");
            if (error != EINTR)
                WaitToRead(StandardInput(), -1);
            continue;
        }
        fail(std::strerror(error));
    }
}
} // namespace

std::string ShownName(std::string_view name)
{
    if (name.size() <= MaxShownNameBytes)
        return std::string(name);
    std::size_t cut = MaxShownNameBytes - 3;
    // Not inside a character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut)) + "...";
}

TInputScript ReadInputScriptFile(const std::string& path)
{
    const TFileRead read = ReadWholeFile(path, MaxInputScriptBytes);
    if (read.Result != TFileRead::TResult::Ok)
        throw std::runtime_error("cannot read " + ShownName(path) + ": " + read.Error);
    return FlightInText(ShownName(path), read.Bytes);
}

TInputScript ReadRecordedFlight(const std::string& fileOrLink, const std::function<bool()>& giveUp)
{
    if (fileOrLink == StandardInputName)
        return FlightInText("standard input", ReadStandardInput(giveUp));
    if (TFileStatus status;
        StatusOfPath(fileOrLink, false, status) || !LooksLikeFlightLink(fileOrLink))
        return ReadInputScriptFile(fileOrLink);
    try {
        return TInputScript::Parse(DecodeFlightLink(fileOrLink).Recording);
    } catch (const EFlightLinkError& e) {
        if (NamesFlightFragment(fileOrLink) || fileOrLink.find("://") != std::string::npos)
            throw std::runtime_error(e.what());
        // A bare code, or a name with a '#' in it, might have been meant as a file's name.
        throw std::runtime_error("no file '" + ShownName(fileOrLink) +
                                 "', and as a flight link: " + e.what());
    }
}
