/*
 * Runs the leaving client as a plain program, without idle work.
 */
#include "leaving_client.h"

int main(int argc, char** argv) {
    return vq4ExitClient(argc, argv, 0);
}
