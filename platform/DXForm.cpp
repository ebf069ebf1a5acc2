/*
 * Links a form's stored settings to the platform's window and passes that window's life and events
 * to watchers and handlers. Show creates the window on demand, and DestroyHandle hides it, warns
 * the watchers and then destroys it. Watchers are walked through a copy of their list, so one that
 * adds or removes itself does not upset the loop.
 */
#include "platform/DXForm.h"

#include "platform/Application.h"

#include <algorithm>

TDXForm::TDXForm(TApplication& application) : TComponent(nullptr), application_(application)
{
    application_.RegisterForm(this);
}

TDXForm::~TDXForm()
{
    // The window goes first, while the watchers are still listed and the application still knows
    // the form.
    DestroyHandle();
    application_.UnregisterForm(this);
}

void TDXForm::CreateHandle()
{
    if (handleAllocated_)
        return;
    TWindowSettings settings;
    settings.Caption = Caption;
    settings.Left = Left;
    settings.Top = Top;
    settings.ClientWidth = ClientWidth;
    settings.ClientHeight = ClientHeight;
    settings.Resizable = BorderStyle == bsSizeable;
    application_.Platform().Window->CreateWindow(settings);
    handleAllocated_ = true;
}

void TDXForm::Show()
{
    CreateHandle();
    if (visible_)
        return;
    application_.Platform().Window->ShowWindow();
    visible_ = true;
    // The flag is not cleared again, so watchers hear of the first showing only, not of a later
    // Show after Hide.
    if (!shownOnce_) {
        shownOnce_ = true;
        for (TWindowWatcher* w : std::vector<TWindowWatcher*>(watchers_))
            w->WindowShown();
    }
}

void TDXForm::Hide()
{
    if (!visible_)
        return;
    application_.Platform().Window->HideWindow();
    visible_ = false;
}

void TDXForm::Close()
{
    Hide();
    // Any other form is merely hidden and keeps its window, so it can be shown again.
    if (application_.MainForm() == this)
        application_.Terminate();
}

void TDXForm::DestroyHandle()
{
    if (!handleAllocated_)
        return;
    Hide();
    for (TWindowWatcher* w : std::vector<TWindowWatcher*>(watchers_))
        w->WindowDestroying();
    application_.Platform().Window->DestroyWindow();
    handleAllocated_ = false;
}

void TDXForm::HandleEvent(const TWindowEvent& event)
{
    switch (event.Type) {
    case TWindowEvent::Kind::KeyDown:
        if (OnKeyDown) {
            // The handler takes the key by reference; a change it makes ends with this local copy.
            std::uint16_t key = event.Key;
            OnKeyDown(this, key, event.Shift);
        }
        break;
    case TWindowEvent::Kind::Close:
        Close();
        break;
    case TWindowEvent::Kind::Expose:
        for (TWindowWatcher* w : std::vector<TWindowWatcher*>(watchers_))
            w->WindowExposed();
        break;
    default:
        break;
    }
}

void TDXForm::AddWindowWatcher(TWindowWatcher* watcher)
{
    watchers_.push_back(watcher);
}

void TDXForm::RemoveWindowWatcher(TWindowWatcher* watcher)
{
    std::erase(watchers_, watcher);
}

void TDXForm::DoCreate()
{
    if (!OnCreate)
        return;
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        application_.ShowException(e);
    }
}

TDXForm* FindOwnerForm(const TComponent* component)
{
    // The search begins at the owner, so a form passed in is not its own answer.
    for (TComponent* c = component ? component->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TDXForm*>(c))
            return form;
    return nullptr;
}
