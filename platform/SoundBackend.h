#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSoundOutput;

enum class TSoundBackendKind {
    Real,     // the system's default output device
    Loopback, // a device that mixes into memory only when told to render
    None      // no output device can be opened
};

// How the sound device reaches the outside world, chosen once at start-up. At most one output is
// open at a time; buffers made on it keep it alive until they go. The sound backends (the real
// device and the loopback one) are made by the sound library's backend; CreateNone needs none.
class TSoundBackend {
public:
    static constexpr int LoopbackRate = 44100;

    // Opens an output of the backend's kind; none when it cannot be opened.
    using TOpener = std::function<std::shared_ptr<TSoundOutput>()>;

    // rate: the loopback's frames per second (other kinds ignore it).
    TSoundBackend(TSoundBackendKind kind, TOpener opener, int rate = LoopbackRate);
    static std::unique_ptr<TSoundBackend> CreateNone();

    ~TSoundBackend();
    TSoundBackend(const TSoundBackend&) = delete;
    TSoundBackend& operator=(const TSoundBackend&) = delete;

    TSoundBackendKind Kind() const { return kind_; }
    int Rate() const { return rate_; }

    // Opens the output; fails with EDirectSoundError "DirectSound cannot be initialized" when no
    // device can be opened (a simulated unplugging included) or one is open already.
    std::shared_ptr<TSoundOutput> Open();
    // Lets go of the open output; the device itself closes with the last buffer made on it.
    void Close();
    bool IsOpen() const { return output_ != nullptr; }
    const std::shared_ptr<TSoundOutput>& Output() const { return output_; }

    // Loopback: mixes the next frames of the open output (silence while none is open) and appends
    // them, 16-bit left/right pairs at Rate(), to the captured sound. Other kinds: nothing.
    void Render(int frames);
    const std::vector<std::int16_t>& Captured() const { return captured_; }
    // The captured sound so far, which is then forgotten.
    std::vector<std::int16_t> TakeCaptured();

    // The pause between polls of a waiting play. On the loopback no real time passes: the sound
    // of that many milliseconds is rendered instead, so the wait ends as it would on a device.
    void Sleep(int milliseconds);

    // Loopback: makes the open output report its buffers lost until the device restores them.
    void SimulateLoss();
    // Loopback: the device is pulled out. The open output reports itself disconnected and mixes
    // silence, and no output can be opened until SimulatePlugIn.
    void SimulateUnplug();
    void SimulatePlugIn() { unplugged_ = false; }

private:
    TSoundBackendKind kind_;
    TOpener opener_;
    int rate_;
    std::shared_ptr<TSoundOutput> output_;
    std::vector<std::int16_t> captured_;
    std::vector<float> mix_;
    std::int64_t sleptMs_ = 0, sleptFrames_ = 0;
    bool unplugged_ = false;
};
