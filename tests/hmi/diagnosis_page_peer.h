#pragma once
// The tests' way into the diagnosis page of the running pass: the page itself, and the work
// behind its commands.

#include "app/frame_pages.h"
#include "app/program_session.h"
#include "pages/diagnosis/diagnosis_controller.h"

struct DiagnosisPageTestPeer {
    explicit DiagnosisPageTestPeer(DiagnosisController& p) : page(p), work(p.work_) {}

    DiagnosisController& page;
    decltype(DiagnosisController::work_)& work;
};

// The page the composition root made for the running pass.
inline DiagnosisController& diagnosisPage() {
    return static_cast<DiagnosisController&>(*framePages().diagnosis);
}

inline DiagnosisPageTestPeer diagnosisPeer() {
    return DiagnosisPageTestPeer(diagnosisPage());
}
