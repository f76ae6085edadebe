#pragma once
// The echo panel ("hmi_echo.uir", panel 1): the scanner's echo of one protective field, shown
// for the operator's confirmation while a configuration is stored.

inline constexpr const char* kHmiEchoUir = "hmi_echo.uir";

enum HmiEchoPanel { PANEL_ECHO = 1 };
enum HmiEchoCtrl {
    ECHOPA_GRAPH = 2,
    ECHOPA_MAX_FRONT = 3,
    ECHOPA_MAX_RIGHT = 4,
    ECHOPA_MAX_LEFT = 5,
    ECHOPA_TEXTMSG = 6,
    ECHOPA_NAME = 7,
    ECHOPA_T_ZONE = 8,
    ECHOPA_DATE = 9,
    ECHOPA_SWITCH = 10,
    ECHOPA_WARNING = 11,
    ECHOPA_TZ_WARNING = 12,
    ECHOPA_ACCEPT = 13,
    ECHOPA_CANCEL = 14,
};
