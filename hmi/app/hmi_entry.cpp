// vq4_hmi: the operator program of the VQ4 configuration system.

#include "app/hmi_main.h"
#include "program_pages.h"

int main(int argc, char** argv) {
    // The composition root hands the frame the pages it knows only by their interfaces.
    hmiInstallProgramParts(hmiProgramPages());
    return hmiMain(argc, argv);
}
