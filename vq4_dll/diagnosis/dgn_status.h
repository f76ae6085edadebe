#pragma once

#include <stdexcept>

#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

// Handles on the registered status model, as the diagnosis and authority classes use it.
class DgnStatusUser {
  public:
    // EX_InstanceNotExists when no status model is registered.
    DgnStatusUser()
        : base_(MscSingleInstance<StsInfoBase>::GetUser()), vq4_(Checked(base_.Get())) {}
    DgnStatusUser(const DgnStatusUser&) = delete;
    DgnStatusUser& operator=(const DgnStatusUser&) = delete;

    StsVQ4Info* operator->() const { return vq4_.Get(); }
    StsVQ4Info& operator*() const { return *vq4_.Get(); }

  private:
    static StsVQ4Info* Checked(StsInfoBase* base) {
        auto* vq4 = dynamic_cast<StsVQ4Info*>(base);
        if (!vq4) throw std::runtime_error("the status model is no VQ4 status model");
        return vq4;
    }

    MscSingleInstance<StsInfoBase>::User base_;
    MscSingleInstance<StsVQ4Info>::User vq4_;
};

// Connected according to the status model; false without one.
inline bool dgnIsConnected() {
    try {
        DgnStatusUser status;
        return status->IsConnected();
    } catch (...) {
        return false;
    }
}

// Connected according to the status model; EX_InstanceNotExists without one.
inline bool dgnIsConnectedOrThrow() {
    DgnStatusUser status;
    return status->IsConnected();
}
