/* Preloaded under the store's tests: hard links refused with EACCES, as a phone's app-data policy
 * refuses them, and no rename that can refuse to replace (ENOSYS, as from an old kernel), so setting a
 * damaged store aside must take its last way: a rename onto a name checked free. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

int link(const char* from, const char* to) {
    (void)from;
    (void)to;
    errno = EACCES;
    return -1;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    (void)fromDir;
    (void)from;
    (void)toDir;
    (void)to;
    (void)flags;
    errno = EACCES;
    return -1;
}

long syscall(long number, ...) {
    static long (*real)(long, ...);
    va_list args;
    long a[6];
    va_start(args, number);
    for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
    va_end(args);
#ifdef SYS_renameat2
    if (number == SYS_renameat2) {
        errno = ENOSYS;
        return -1;
    }
#endif
    if (!real) real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
