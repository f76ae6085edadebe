/*
 * Forwards the contour module's text lookups to LangReader, with panel and identifier passed on
 * unchanged.
 */
#include "contour/con_texts.h"

#include "foundation/lang_reader.h"

std::string conLangText(const std::string& panel, const std::string& id) {
    return LangReader::GetText(panel, id);
}

std::string conLangDescription(const std::string& panel, const std::string& id) {
    return LangReader::GetDescription(panel, id);
}
