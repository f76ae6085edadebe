/*
 * Gives access to the scanner's status model through one gate, WithStatus, which finds the
 * registered instance, checks its class and runs the caller's lambda on it. A registered model of
 * another class counts as none. The gate then returns false, and the functions differ in their
 * answer: pass it on, throw or do nothing.
 */
#include "contour/con_device_status.h"

#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace {
// Runs read on the registered status model; false when none is registered.
template <class Read>
bool WithStatus(Read&& read) {
    if (!MscSingleInstance<StsInfoBase>::Exists()) return false;
    auto base = MscSingleInstance<StsInfoBase>::GetUser();
    auto* model = dynamic_cast<StsVQ4Info*>(base.Get());
    if (!model) return false;
    // Released before base, which therefore holds the instance until read has finished.
    MscSingleInstance<StsVQ4Info>::User status(model);
    read(*status.Get());
    return true;
}
}  // namespace

bool conGetDeviceLimits(ConDeviceLimits& limits) {
    return WithStatus([&](const StsVQ4Info& s) {
        limits.minSFDistance = s.GetMinSFDistance();
        limits.effectiveMaxPSFDistance = s.GetEffectiveMaxPSFDistance();
        limits.is190SF = s.Is190SF();
        limits.fullAngleApplication = s.IsFullAngleApplication();
        limits.maxDistanceCheck = s.IsMaxDistanceCheck();
    });
}

ConDeviceLimits conRequireDeviceLimits() {
    ConDeviceLimits limits;
    if (!conGetDeviceLimits(limits))
        throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQ4Info>());
    return limits;
}

void conSetMaxDistanceCheck(bool on) {
    WithStatus([&](StsVQ4Info& s) { s.SetMaxDistanceCheck(on); });
}

bool conIsRefcontAvailable() {
    // 0xEEEE asks for the reference contour rather than an application.
    bool available = false;
    // The result tells whether a model exists, available what it answered: a scanner without a
    // reference contour yields false, not an exception.
    if (!WithStatus([&](const StsVQ4Info& s) { available = s.IsApplicationAvailable(0xEEEE); }))
        throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQ4Info>());
    return available;
}
