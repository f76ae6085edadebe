#pragma once
// The tests' way into the configuration page of the running pass: the page itself, the echo's
// state and the work behind its commands.

#include "app/frame_pages.h"
#include "app/program_session.h"
#include "pages/configuration/configuration_controller.h"

struct ConfigurationPageTestPeer {
    explicit ConfigurationPageTestPeer(ConfigurationController& p)
        : page(p),
          cfg_confirm(p.cfg_confirm),
          confirm_exit(p.confirm_exit),
          work(p.work_) {}

    ConfigurationController& page;
    unsigned char& cfg_confirm;
    unsigned char& confirm_exit;
    decltype(ConfigurationController::work_)& work;
};

// The page the composition root made for the running pass (or the one a test put in its place).
inline ConfigurationController& configurationPage() {
    return static_cast<ConfigurationController&>(*framePages().configuration);
}

inline ConfigurationPageTestPeer configurationPeer() {
    return ConfigurationPageTestPeer(configurationPage());
}
