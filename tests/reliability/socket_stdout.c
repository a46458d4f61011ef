/*
 * socket_stdout PATH BYTES MS COMMAND [ARGUMENT...]: runs COMMAND with its
 * standard output a stream socket connected to the listening Unix socket
 * PATH, its send buffer cut down to BYTES (the kernel's least, if smaller)
 * and a send timeout of MS milliseconds, as a log collector or a service
 * manager may hand it over.  With a send timeout a write blocked on the
 * socket is not restarted after a signal, not even after SIGSTOP and
 * SIGCONT: it fails with EINTR (signal(7)).  Exits 126 if the socket cannot
 * be set up so, 127 if COMMAND does not start.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 5) {
		fprintf(stderr, "usage: socket_stdout PATH BYTES MS COMMAND [ARGUMENT...]\n");
		return 126;
	}
	struct sockaddr_un at;
	memset(&at, 0, sizeof at);
	at.sun_family = AF_UNIX;
	if (strlen(argv[1]) >= sizeof at.sun_path) {
		fprintf(stderr, "socket_stdout: path too long\n");
		return 126;
	}
	strcpy(at.sun_path, argv[1]);
	int bytes = atoi(argv[2]);
	long ms = atol(argv[3]);
	struct timeval timeout = {ms / 1000, (ms % 1000) * 1000};
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0 || connect(fd, (struct sockaddr *)&at, sizeof at) < 0) {
		perror("socket_stdout: connect");
		return 126;
	}
	if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) < 0 ||
	    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) < 0) {
		perror("socket_stdout: setsockopt");
		return 126;
	}
	if (dup2(fd, STDOUT_FILENO) < 0) {
		perror("socket_stdout: dup2");
		return 126;
	}
	if (fd != STDOUT_FILENO)
		close(fd);
	execvp(argv[4], argv + 4);
	perror("socket_stdout: exec");
	return 127;
}
