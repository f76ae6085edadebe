/*
 * Passes the command line and standard error to vq4pack::Main and returns its exit code.
 */
#include <iostream>

#include "vq4pack_commands.h"

int main(int argc, char** argv) {
    return vq4pack::Main(argc, argv, std::cerr);
}
