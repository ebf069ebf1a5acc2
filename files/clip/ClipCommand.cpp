#include "files/clip/ClipCommand.h"

#include "clip/FlightClip.h"
#include "files/FileAccess.h"
#include "files/InputScriptFile.h"
#include "platform/FileSystem.h"
#include "platform/codecs/ClipCodecs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <thread>

namespace {
// The encoder's threads: a clip is made while nothing else runs, but a few are all VP9's rows
// and tiles at this size keep busy.
int EncoderThreads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool SameFile(const std::string& a, const std::string& b)
{
    TFileStatus x, y;
    return StatusOfPath(a, true, x) && StatusOfPath(b, true, y) && SameFile(x, y);
}

// Whether OUT can be written, asked before the work: a temporary file made and taken back. What
// OUT names must be a regular file or nothing, as the clip takes its place: never a folder, a
// device or a link.
bool CanWrite(const std::string& out, std::string& error)
{
    if (TFileStatus status;
        StatusOfPath(out, false, status) && status.Kind != TFileStatus::TKind::Regular) {
        error = status.Kind == TFileStatus::TKind::Folder ? std::strerror(EISDIR)
                                                          : "it is not a regular file";
        return false;
    }
    const TAtomicFile probe(out);
    error = probe.Error();
    return error.empty();
}
} // namespace

int MakeClipFile(const TClipRequest& request, const std::string& program, std::ostream& err,
                 bool progress, const std::function<bool()>& cancel)
{
    const std::string prefix = program + ": ";
    if (SameFile(request.Flight, request.Out)) {
        err << prefix << "the flight and the clip name the same file\n";
        return 2;
    }
    TInputScript flight;
    TClipPlan plan;
    try {
        flight = ReadRecordedFlight(request.Flight);
        plan = PlanClip(flight.LastTick(), request.From, request.To);
    } catch (const std::exception& e) {
        err << prefix << e.what() << '\n';
        return 2;
    }
    if (std::string error; !CanWrite(request.Out, error)) {
        err << prefix << "cannot write " << request.Out << ": " << error << '\n';
        return 1;
    }

    std::int64_t shownPercent = -1;
    const TClipProgress tell = [&](std::int64_t done, std::int64_t total) {
        const std::int64_t percent = done * 100 / total;
        if (!progress || percent == shownPercent)
            return;
        shownPercent = percent;
        err << '\r' << prefix << "clip " << request.Out << ": frame " << done << " of " << total
            << " (" << percent << "%)" << std::flush;
    };
    const TClipCodecs codecs{CreateVp9Encoder, CreateOpusEncoder, EncoderThreads()};
    std::vector<std::uint8_t> clip;
    try {
        clip = RenderFlightClip(flight, plan, codecs, tell, cancel);
    } catch (const std::exception& e) {
        if (progress && shownPercent >= 0)
            err << '\n';
        err << prefix << e.what() << "; nothing written\n";
        return 1;
    }
    if (progress)
        err << '\n';
    std::string error;
    if (!WriteFileAtomically(request.Out, {reinterpret_cast<const char*>(clip.data()), clip.size()},
                             error)) {
        err << prefix << "cannot write " << request.Out << ": " << error << '\n';
        return 1;
    }
    return 0;
}
