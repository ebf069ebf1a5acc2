/*
 * Declares the exception that misuse of the sprite tree throws.
 */
#pragma once

#include "core/Exception.h"

VOLANTIS_DECLARE_EXCEPTION(ESpriteError, Exception);
