#include "platform/ParentConsole.h"

// The standard streams are the caller's already.
void UseParentConsole() {}
