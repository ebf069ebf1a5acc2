#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class TDXForm;

// The application object: title, main form, the message loop with its one idle hook, the
// active state, and the error box for errors escaping handlers and ticks.
class TApplication {
public:
    explicit TApplication(const TPlatform& platform);

    const TPlatform& Platform() const { return platform_; }

    std::string Title;

    TDXForm* MainForm() const { return mainForm_; }
    // The first form registered becomes the main form.
    void RegisterForm(TDXForm* form);
    void UnregisterForm(TDXForm* form);

    // Shows the main form (errors reach the error box); showing an already shown form does
    // nothing.
    void ShowMainForm();
    // Shows the main form, then handles messages one at a time and calls the idle hook whenever
    // none waits, until Terminate.
    void Run();
    // One waiting message handled: true; none waiting: false.
    bool HandleMessage();
    // One call of the idle hook; with no hook installed the loop blocks for the next message.
    void Idle();
    // The loop turned inside out, for a host that calls back once per frame and may not be
    // blocked (a browser page): handles the waiting messages, then lets the frame hook run the
    // ticks that came due since the last call, at most maxTicks of them. Never waits.
    void RunFrame(int maxTicks);
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // The idle hook reports whether idle work is done (true lets the loop wait for messages).
    // A hook with more work to do later may name the clock time it is next due (WakeAt); the
    // loop then rests until that time or the next message instead of calling it at once.
    using TIdleEvent = std::function<void(bool& done)>;
    void WakeAt(std::uint32_t due)
    {
        wakeAt_ = due;
        wakeAtSet_ = true;
    }
    // The frame hook is the idle hook's twin for RunFrame: it runs up to maxTicks due ticks.
    using TFrameEvent = std::function<void(int maxTicks)>;
    void SetOnIdle(TIdleEvent hook, TFrameEvent frameHook = nullptr)
    {
        onIdle_ = std::move(hook);
        onFrame_ = std::move(frameHook);
    }
    bool HasIdleHook() const { return static_cast<bool>(onIdle_); }

    // Active from creation until first deactivated; listeners hear changes after the state moved.
    bool Active() const { return active_; }
    void SetActive(bool active);
    int AddActivationListener(std::function<void(bool active)> listener);
    void RemoveActivationListener(int id);

    // The error box: caption Title, the message with a full stop appended when its last
    // character sorts after '.'.
    void ShowException(const std::exception& error);
    static std::string ErrorBoxText(const std::string& message);

private:
    TPlatform platform_;
    TDXForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool active_ = true;
    TIdleEvent onIdle_;
    TFrameEvent onFrame_;
    std::uint32_t wakeAt_ = 0;
    bool wakeAtSet_ = false;
    struct Listener {
        int Id;
        std::function<void(bool)> Call;
    };
    std::vector<Listener> activationListeners_;
    int nextListenerId_ = 1;
};
