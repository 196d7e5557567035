/* Preloaded under the store's tests: faccessat as the phone's C library has it, refusing any flag
 * (AT_EACCESS included) with EINVAL. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int faccessat(int dirfd, const char* path, int mode, int flags) {
    static int (*real)(int, const char*, int, int);
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    if (!real) real = (int (*)(int, const char*, int, int))dlsym(RTLD_NEXT, "faccessat");
    return real ? real(dirfd, path, mode, flags) : (errno = ENOSYS, -1);
}
