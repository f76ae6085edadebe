/*
 * Forwards the library's configuration callbacks to the configuration page that framePages()
 * returns at each call.
 */
#include "app/page_callbacks.h"

#include "app/frame_pages.h"

void hmiConfirmFunction(short* flags) {
    framePages().configuration->confirmEcho(flags);
}

void hmiConfigChangeParam() {
    framePages().configuration->changeParam();
}

void hmiConfigFormatParam() {
    framePages().configuration->formatParam();
}
