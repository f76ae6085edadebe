#pragma once
// The library's callbacks of the configuration page that carry no data of their own: each runs
// on the configuration page of the running pass, as the measurement callback runs on its measure
// page (reading.h).

// The confirmation callback of a store (on the thread that stores): the page's confirmEcho.
void hmiConfirmFunction(short* flags);
// The change and format requests of the configuration dialogs: the page's changeParam and
// formatParam.
void hmiConfigChangeParam();
void hmiConfigFormatParam();
