// app/files names sys/random.h for getrandom; platform/windows/PosixFiles.h gives it on Windows.
#pragma once
