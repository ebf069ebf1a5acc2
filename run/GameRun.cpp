#include "run/GameRun.h"

#include "game/Form1.h"
#include "platform/Application.h"

#include <memory>

std::unique_ptr<TForm1> StartVolantis(TApplication& application,
                                      const std::function<void(TForm1&)>& onCreated,
                                      const TForm1Data& data)
{
    application.Title = "Volantis";
    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>(application, data);
    } catch (const std::exception& e) {
        application.ShowException(e);
        return nullptr;
    }
    if (onCreated)
        onCreated(*form);
    // Without its display the game has nothing to show and no tick may run: after the error box
    // the program ends instead of waiting in a loop nobody can see.
    application.ShowMainForm();
    if (form->DXDraw->AutoInitialize && !form->DXDraw->Initialized()) {
        form.reset();
        return nullptr;
    }
    return form;
}

int RunVolantis(TApplication& application, const std::function<void(TForm1&)>& onCreated,
                const TForm1Data& data)
{
    std::unique_ptr<TForm1> form = StartVolantis(application, onCreated, data);
    if (!form)
        return 1;
    application.Run();
    form.reset();
    return 0;
}
