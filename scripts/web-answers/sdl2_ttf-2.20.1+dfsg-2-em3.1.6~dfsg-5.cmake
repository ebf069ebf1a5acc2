# What a real configure found, read back by scripts/build-web.sh instead of asking again.
# fingerprint 3f7504790e54f87cd86be0a4fc23b07e4d4fafa23832e4ac9a56f8b8773a9c6b
set(LIBC_IS_GLIBC "" CACHE INTERNAL "")
