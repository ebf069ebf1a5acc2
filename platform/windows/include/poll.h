// app/files names poll.h only to sleep between attempts (poll with no descriptors): Windows has
// no such header, platform/windows/PosixFiles.h gives that sleep.
#pragma once
