/*
 * Builds the complete asset set in memory as pairs of file name and bytes; the picture and wave
 * names must match the @ references written into the settings text.
 */
#include "tools/assets/AssetMaker.h"

std::vector<TAssetFile> MakeAssets()
{
    const std::string settings = MakeFormSettings();
    return {
        {"form1.settings", std::vector<std::uint8_t>(settings.begin(), settings.end())},
        {"himmel.picture", MakeHimmel()},
        {"fokker_1_1.picture", MakeFokker()},
        {"schuss.picture", MakeSchuss()},
        {"landschaft_level_3.picture", MakeFarMountains()},
        {"landschaft_level_2.picture", MakeMiddleHills()},
        {"landschaft_level_1.picture", MakeNearGround()},
        {"mg.wave", MakeGunShot()},
        {"motor.wave", MakeEngineDrone()},
    };
}
