// FreeType's start-up for the page, in place of the library's own (ftinit.c), which registers
// every driver it was built with: the page carries only TrueType faces, so only the drivers
// they need are registered and the linker leaves CFF, Type 1, PCF, BDF, the auto-hinter and the
// rest out of the download. SDL_ttf calls these functions as it would FreeType's.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <cstdlib>

namespace {
void* Allocate(FT_Memory, long size)
{
    return std::malloc(static_cast<std::size_t>(size));
}
void Free(FT_Memory, void* block)
{
    std::free(block);
}
void* Reallocate(FT_Memory, long, long size, void* block)
{
    return std::realloc(block, static_cast<std::size_t>(size));
}
// FreeType's own memory object does no more than this; one for every library, never freed.
FT_MemoryRec_ Memory{nullptr, Allocate, Free, Reallocate};
} // namespace

extern "C" {
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class ft_smooth_renderer_class;

void FT_Add_Default_Modules(FT_Library library)
{
    FT_Add_Module(library, &tt_driver_class);
    FT_Add_Module(library, &sfnt_module_class);
    FT_Add_Module(library, &ft_smooth_renderer_class);
}

void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library)
{
    const FT_Error error = FT_New_Library(&Memory, library);
    if (!error)
        FT_Add_Default_Modules(*library);
    return error;
}

FT_Error FT_Done_FreeType(FT_Library library)
{
    return FT_Done_Library(library);
}
}
