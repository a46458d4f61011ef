/*
 * nonblocking_stdout BYTES COMMAND [ARGUMENT...]: runs COMMAND with its
 * standard output, a pipe, cut down to BYTES of capacity and set
 * non-blocking, as a parent that polls its children's pipes may hand it
 * over.  Exits 126 if the descriptor cannot be set so, 127 if COMMAND does
 * not start.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: nonblocking_stdout BYTES COMMAND [ARGUMENT...]\n");
		return 126;
	}
	int bytes = atoi(argv[1]);
	/* The kernel rounds a capacity up to whole pages: insist on the one
	 * asked for, or the test would not fill what it thinks it fills. */
	if (fcntl(STDOUT_FILENO, F_SETPIPE_SZ, bytes) != bytes) {
		perror("nonblocking_stdout: F_SETPIPE_SZ");
		return 126;
	}
	int flags = fcntl(STDOUT_FILENO, F_GETFL);
	if (flags < 0 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) < 0) {
		perror("nonblocking_stdout: O_NONBLOCK");
		return 126;
	}
	execvp(argv[2], argv + 2);
	perror("nonblocking_stdout: exec");
	return 127;
}
