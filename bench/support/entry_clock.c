/* A program of the C library alone that prints the monotonic clock at its entry: the floor of
   process start to entry for the start-up benchmark. */
#include <stdio.h>
#include <time.h>

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("entered=%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    return 0;
}
