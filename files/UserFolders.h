#pragma once

// The user's folders are the system's business: platform/posix and platform/windows name them.
#include "platform/UserFolders.h"
