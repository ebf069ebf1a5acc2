/*
 * Creates the form, runs the application loop and returns 0, or shows the error and returns 1 if
 * construction throws.
 */
#include "game/GameRun.h"

#include "game/Form1.h"
#include "platform/Application.h"

#include <memory>

int RunVolantis(TApplication& application, const std::function<void(TForm1&)>& onCreated,
                const TForm1Data& data)
{
    application.Title = "Volantis";
    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>(application, data);
    } catch (const std::exception& e) {
        application.ShowException(e);
        return 1;
    }
    if (onCreated)
        onCreated(*form);
    application.Run();
    // The form is destroyed here, while the application it refers to still exists.
    form.reset();
    return 0;
}
