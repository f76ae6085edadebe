// Fuzz target of the area text reader: any byte sequence is read into a field area and into a
// measure area. A field text that reads must write a text that reads again (protected-area
// files are field areas; a measure area's actual angles need not survive a damaged header).

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"
#include "status/sts_vq4_info.h"

namespace {

// A status model with margins clipped, so that the range check of the field area runs too.
StsVQ4Info& Status() {
    static StsVQ4Info status;
    status.Set190SF(false);
    return status;
}

template <class Area>
void Read(const std::string& text, Area& area, bool mustReadBack) {
    std::istringstream in(text);
    try {
        in >> area;
    } catch (const EX_Base&) {
        return;
    } catch (const std::exception&) {
        return;
    }
    if (!mustReadBack) return;
    std::ostringstream out;
    out << area;
    Area again = area;
    std::istringstream back(out.str());
    try {
        back >> again;
    } catch (...) {
        std::abort();  // what was read must read back
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Status();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ConVQ4ConfigArea person(ConArea::PersonArea);
    Read(text, person, true);
    ConVQ4MeasureArea measure;
    Read(text, measure, false);
    return 0;
}
