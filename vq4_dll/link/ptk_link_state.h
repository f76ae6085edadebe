#pragma once

// The registered protocol interface is the scanner's and has completed its construction; false
// while none is registered or it cannot be reached. The modules start only on such a link.
bool PtkLinkInitialized();
