# What a real configure found, read back by scripts/build-web.sh instead of asking again.
# fingerprint 90ab71ffef6fdbb17461225cef0b17ae5112030eb9a3111849454ce02df4c9f9
set(HAVE_FCNTL_H "1" CACHE INTERNAL "")
set(HAVE_UNISTD_H "1" CACHE INTERNAL "")
