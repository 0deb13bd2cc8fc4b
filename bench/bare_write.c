/* The floor for tavlo-cli's start-up figure: a bare C program that opens a file
   and writes one 65-byte report to it, as the first report of `status` is. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    unsigned char report[65];
    memset(report, 0, sizeof report);
    report[1] = 0x73;
    int fd = open(argc > 1 ? argv[1] : "/dev/null", O_WRONLY);
    if (fd < 0 || write(fd, report, sizeof report) != (ssize_t)sizeof report) {
        return 1;
    }
    return close(fd) != 0;
}
