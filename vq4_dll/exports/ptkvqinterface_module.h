#pragma once

// The link module as the other modules of the library see it.

#include "foundation/msc_base.h"

class PtkMessage;
class PtkVQ4Status;

// True while initPtkVQInterfaceDLL has brought the link up and donePtkVQInterfaceDLL has not
// taken it down; the modules that talk to the scanner refuse to start otherwise.
bool ptkIsLinkInitialised();

// The library's own callbacks of the protocol interface. None of them ever throws.
void ptkOnMessage(const PtkMessage* message);  // deletes the message
void ptkOnStatus(PtkVQ4Status* status);        // deletes the status
void ptkOnError(const MscBase::Error& error);  // to the error handler
void ptkOnConnect(int);                        // the status model's OnConnect
void ptkOnDisconnect(int);                     // the status model's OnDisconnect
