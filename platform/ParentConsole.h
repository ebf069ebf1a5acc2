#pragma once

// Where standard output and error go. On Linux they are the terminal's (or whatever the caller
// made them) already. A Windows game has no console of its own, so nothing opens when started
// from Explorer; started from a command prompt, this attaches to that console so --help,
// --version, --share and --timedemo print there. Standard streams the caller redirected stay
// where they were sent.
void UseParentConsole();
