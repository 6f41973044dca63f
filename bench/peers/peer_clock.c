/* Monotonic clock in nanoseconds for the Fortran sides of the peer suite. */
#include <stdint.h>
#include <time.h>

int64_t peer_now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}
