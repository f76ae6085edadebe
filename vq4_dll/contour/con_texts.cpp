#include "contour/con_texts.h"

#include "foundation/exception_report.h"

// The language reader registers its look-up with the report hooks; descriptions have no hook
// and fall back to the identifier.
std::string conLangText(const std::string& panel, const std::string& id) {
    return MscReportHooks::LangText(panel, id);
}

std::string conLangDescription(const std::string&, const std::string& id) {
    return id;
}
