#include "tools/assets/AssetMaker.h"

std::string MakeFormSettings()
{
    return {};
}
