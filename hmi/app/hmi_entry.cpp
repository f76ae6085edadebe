// vq4_hmi: the operator program of the VQ4 configuration system.

#include "app/hmi_main.h"

int main(int argc, char** argv) {
    return hmiMain(argc, argv);
}
