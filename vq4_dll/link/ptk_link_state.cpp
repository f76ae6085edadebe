/*
 * Tells whether the registered interface is an initialised PtkVQ4Interface; a null pointer,
 * another type or an exception all count as no.
 */
#include "link/ptk_link_state.h"

#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_vq4_interface.h"

bool PtkLinkInitialized() {
    try {
        auto user = MscSingleInstance<PtkInterface>::GetUser();
        auto* vq4 = dynamic_cast<PtkVQ4Interface*>(user.Get());
        return vq4 && vq4->IsInitialized();
    } catch (...) {
        return false;
    }
}
