// app/files names poll.h to sleep between attempts and to wait on standard input; Windows has no
// such header: platform/windows/PosixFiles.h gives what is used of it.
#pragma once

#define POLLIN 0x0001

struct pollfd {
    int fd;
    short events;
    short revents;
};
