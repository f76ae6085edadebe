#pragma once
// The builders of the program's panel files, registered with the panel layer.

// Registers the builders of the panels of "hmi_main.uir", "hmi_message.uir" and
// "hmi_echo.uir" with the panel layer (once per run time).
void hmiRegisterPanelBuilders();

// Fills a panel with the controls of the message panel.
int hmiBuildMessagePanel(int panel);
// Fills a panel with the controls of the echo panel.
int hmiBuildEchoPanel(int panel);
