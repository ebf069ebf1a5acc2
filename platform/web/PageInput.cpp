/*
 * Merges keys held by the page's own controls into what a real keyboard source reads. The page
 * sets and clears entries in one shared table through volantis_page_key and Hold, and
 * TPageKeyboard lays that table over each successful read.
 */
#include "platform/web/PageInput.h"

#include <emscripten.h>

#include <array>
#include <string>

namespace {
// One page, one game: the keys its controls hold.
std::array<std::uint8_t, 256>& HeldByPage()
{
    static std::array<std::uint8_t, 256> held{};
    return held;
}

class TPageKeyboard final : public TKeyboardSource {
public:
    explicit TPageKeyboard(std::unique_ptr<TKeyboardSource> inner) : inner_(std::move(inner)) {}

    bool Acquire() override { return inner_->Acquire(); }
    void SetAccessMode(const TAccessMode& mode) override { inner_->SetAccessMode(mode); }
    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        const TSourceRead read = inner_->Read(keyFlags);
        if (read != TSourceRead::Ok)
            return read;
        // Page keys are only added: a code the page does not hold keeps the inner keyboard's flag,
        // so letting go of a page control does not release the same key pressed on the keyboard.
        for (std::size_t code = 0; code < keyFlags.size(); ++code)
            if (HeldByPage()[code])
                keyFlags[code] = 0x80;
        return read;
    }

private:
    std::unique_ptr<TKeyboardSource> inner_;
};
} // namespace

std::unique_ptr<TKeyboardSource> TPageInput::OpenKeyboard(bool direct)
{
    auto inner = inner_.OpenKeyboard(direct);
    if (!inner)
        return nullptr;
    return std::make_unique<TPageKeyboard>(std::move(inner));
}

void TPageInput::Hold(std::uint8_t code, bool down)
{
    HeldByPage()[code] = down ? 1 : 0;
}

void OfferPageControl(std::string_view action, std::uint8_t code)
{
    const std::string name(action);
    EM_ASM(
        {
            const page = Module['volantisPage'];
            if (page && page['control'])
                page['control'](UTF8ToString($0), $1);
        },
        name.c_str(), code);
}

extern "C" EMSCRIPTEN_KEEPALIVE void volantis_page_key(int code, int down)
{
    // Checked before the narrowing cast, which would otherwise turn 288 into key 32.
    if (code > 0 && code < 256)
        TPageInput::Hold(static_cast<std::uint8_t>(code), down != 0);
}
