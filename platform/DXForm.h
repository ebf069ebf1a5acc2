#pragma once

#include "platform/Component.h"
#include "platform/WindowBackend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TApplication;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable };

// Something that follows the form's window: the display opens when it is first shown and
// closes when it is destroyed.
class TWindowWatcher {
public:
    virtual ~TWindowWatcher() = default;
    virtual void WindowShown() = 0;
    virtual void WindowDestroying() = 0;
    virtual void WindowExposed() = 0;
};

// The form base: one window with a fixed client area, its key and activation events, and the
// form's own handlers. The application's first form is its main form; closing it ends the loop.
class TDXForm : public TComponent {
public:
    explicit TDXForm(TApplication& application);
    ~TDXForm() override;

    TApplication& Application() const { return application_; }

    // Stored window settings.
    std::string Caption;
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    TFormBorderStyle BorderStyle = bsSizeable;
    bool KeyPreview = false;

    using TNotifyEvent = std::function<void(TComponent* sender)>;
    using TKeyEvent =
        std::function<void(TComponent* sender, std::uint16_t& key, TShiftState shift)>;
    TNotifyEvent OnCreate;
    TKeyEvent OnKeyDown;

    // Creates the window if needed and shows it; the first showing opens the display.
    void Show();
    void Hide();
    // Closing the main form asks the application to end.
    void Close();
    bool Visible() const { return visible_; }
    bool HandleAllocated() const { return handleAllocated_; }

    // Hides and destroys the window; watchers close before the window goes.
    void DestroyHandle();

    void HandleEvent(const TWindowEvent& event);

    void AddWindowWatcher(TWindowWatcher* watcher);
    void RemoveWindowWatcher(TWindowWatcher* watcher);

    // Runs OnCreate; errors in it reach the error box and start-up continues.
    void DoCreate();

private:
    void CreateHandle();

    TApplication& application_;
    bool visible_ = false;
    bool handleAllocated_ = false;
    bool shownOnce_ = false;
    std::vector<TWindowWatcher*> watchers_;
};

// The nearest owner of a component that is a form, or none.
TDXForm* FindOwnerForm(const TComponent* component);
