/* Test-only preload library for running the Windows build under Wine against
 * the caliper simulator. Wine maps COM5 to the simulator's pseudo-terminal;
 * its serial layer asks the device for its modem lines (TIOCMGET/TIOCMSET/
 * TIOCMBIS/TIOCMBIC) and interrupt counters (TIOCGICOUNT), which a
 * pseudo-terminal does not have, and then fails WaitCommEvent, so a Windows
 * program never hears of incoming bytes. When such a request fails on a
 * pseudo-terminal, this answers it as a plain three-wire serial line would:
 * the control lines up, no line errors, and a receive counter that moves
 * when bytes arrive. Every other request, and
 * every request on any other file, goes to the real ioctl unchanged.
 *
 * Built by scripts/windows/test.sh and loaded with LD_PRELOAD; never shipped.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

/* Unix98 pseudo-terminal slaves have majors 136-143. */
static int is_pseudo_terminal(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...)
{
    static ioctl_fn real_ioctl;
    if (!real_ioctl)
        real_ioctl = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");

    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);

    const int saved_errno = errno;
    const int result = real_ioctl(fd, request, arg);
    if (result == 0 || !is_pseudo_terminal(fd))
        return result;

    switch (request) {
    case TIOCMGET:
        if (arg)
            *(int *)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        break;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        break;
    case TIOCGICOUNT:
        /* Wine raises EV_RXCHAR when the receive counter moves; a
         * pseudo-terminal has no counter, so the bytes waiting stand in for
         * it: it moves when bytes arrive (and again when they are read). */
        if (arg) {
            struct serial_icounter_struct *counts = arg;
            int waiting = 0;
            memset(counts, 0, sizeof(*counts));
            if (real_ioctl(fd, FIONREAD, &waiting) == 0)
                counts->rx = waiting;
        }
        break;
    default:
        return result;
    }
    errno = saved_errno;
    return 0;
}
