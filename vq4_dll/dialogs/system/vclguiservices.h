#pragma once

// Hands the library's windows to the rest of the library when the GUI half is loaded:
// installs the Qt implementation of the system dialogs (message boxes, file dialogs, opening
// documents) and fills the window hooks through which the core opens the progress window,
// begins status actions and feeds the message log.
//
// libvq4_dll.so does this while it is loaded, before the operator program runs a line. Every
// init function of a window module calls it again (it only acts once), so programs that link
// the GUI half statically (the tests) get the same. A system-dialog provider installed before
// (a test's recording provider) is left in place.
class VclGuiServices {
  public:
    static void Install();
};
