#pragma once
// What the configuration page keeps of a pass. Its controller owns it; the page's own modules and
// its tests reach it here.

struct ConfigurationPageState {
    // The echo of a configuration transfer: the operator's answer and the window's end.
    unsigned char cfg_confirm = 0;
    unsigned char confirm_exit = 0;
    // Background of the echo's graph (0xRRGGBB) when the colours are not inverted.
    int echo_graph_backround_color = 0x000000;
};

// The state of the running pass's configuration page: for the page's own modules and its tests.
ConfigurationPageState& configurationPageState();
