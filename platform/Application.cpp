/*
 * Runs the event loop in two forms: Run may block between messages, while RunFrame returns to its
 * caller after each frame. Both take events through HandleMessage, which turns activation events
 * into SetActive and passes the others to the main form. A std::exception leaving the form or a
 * hook ends in ShowException, so the loop goes on.
 */
#include "platform/Application.h"

#include "core/Exception.h"
#include "platform/Clock.h"
#include "platform/DXForm.h"
#include "platform/WindowBackend.h"

TApplication::TApplication(const TPlatform& platform) : platform_(platform) {}

void TApplication::RegisterForm(TDXForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::UnregisterForm(TDXForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::ShowMainForm()
{
    if (!mainForm_)
        return;
    try {
        mainForm_->Show();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    ShowMainForm();
    while (!terminated_) {
        if (!HandleMessage())
            Idle();
    }
}

bool TApplication::HandleMessage()
{
    TWindowEvent event;
    if (!platform_.Window || !platform_.Window->PollEvent(event))
        return false;
    try {
        if (event.Type == TWindowEvent::Kind::Activate)
            SetActive(true);
        else if (event.Type == TWindowEvent::Kind::Deactivate)
            SetActive(false);
        else if (mainForm_)
            mainForm_->HandleEvent(event);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    return true;
}

void TApplication::Idle()
{
    bool done = true;
    // Cleared before the hook runs, so a wake time from an earlier call cannot delay this one.
    wakeAtSet_ = false;
    if (onIdle_) {
        try {
            onIdle_(done);
        } catch (const std::exception& e) {
            ShowException(e);
            // A hook that threw may have work left, so the loop must not block for a message here.
            done = false;
        }
    }
    if (terminated_ || !platform_.Window)
        return;
    if (done)
        platform_.Window->WaitEvent();
    else if (wakeAtSet_ && platform_.Clock)
        platform_.Clock->WaitUntil(wakeAt_, *platform_.Window);
}

void TApplication::RunFrame(int maxTicks)
{
    // Checked before each message, so nothing more is handled once a handler has called Terminate.
    while (!terminated_ && HandleMessage()) {
    }
    if (terminated_ || !onFrame_)
        return;
    // A copy: a tick may give up the hook while it runs.
    const TFrameEvent frame = onFrame_;
    try {
        frame(maxTicks);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::SetActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    // Iterates over a copy because a listener may add or remove listeners while it runs; such
    // changes count from the next switch.
    for (const Listener& l : std::vector<Listener>(activationListeners_))
        l.Call(active);
}

int TApplication::AddActivationListener(std::function<void(bool)> listener)
{
    activationListeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void TApplication::RemoveActivationListener(int id)
{
    std::erase_if(activationListeners_, [id](const Listener& l) { return l.Id == id; });
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    std::string text = message;
    // "Disk full" gains a stop, "Stop!" does not, as '!' sorts before '.'. The unsigned cast makes
    // UTF-8 bytes above 127 sort after it too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& error)
{
    const std::string text = ErrorBoxText(error.what());
    if (platform_.Window)
        platform_.Window->ShowError(Title, text);
}
