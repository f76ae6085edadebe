/* The sequences of the leaving client (see leaving_client.c); idle, when given, runs while the
   client waits for the scanner. */
#ifndef VQ4_TESTS_EXIT_LEAVING_CLIENT_H
#define VQ4_TESTS_EXIT_LEAVING_CLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

int vq4ExitClient(int argc, char** argv, void (*idle)(void));

#ifdef __cplusplus
}
#endif

#endif
