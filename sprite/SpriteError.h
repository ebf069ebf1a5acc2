#pragma once

#include "platform/Exception.h"

VOLANTIS_DECLARE_EXCEPTION(ESpriteError, Exception);
