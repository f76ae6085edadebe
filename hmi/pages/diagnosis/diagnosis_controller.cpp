#include "pages/diagnosis/diagnosis_controller.h"

#include "pages/diagnosis/diagnosis.h"

namespace {

class DiagnosisController final : public DiagnosisPage {
  public:
    int initDll() override { return initDiagnosisDll(); }
    int doneDll() override { return doneDiagnosisDll(); }
};

}  // namespace

std::unique_ptr<DiagnosisPage> makeDiagnosisController() {
    return std::make_unique<DiagnosisController>();
}
