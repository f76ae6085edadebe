#include "foundation/msc_deferred_notice.h"

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {

struct Notice {
    std::string section;
    std::string id;
    std::string detail;
};

std::mutex& NoticeMutex() {
    static std::mutex m;
    return m;
}

std::vector<Notice>& Pending() {
    static std::vector<Notice> notices;
    return notices;
}

}  // namespace

namespace MscDeferredNotice {

void Add(const std::string& section, const std::string& id, const std::string& detail) {
    std::lock_guard<std::mutex> lock(NoticeMutex());
    Pending().push_back({section, id, detail});
}

void ShowPending() {
    std::vector<Notice> notices;
    {
        std::lock_guard<std::mutex> lock(NoticeMutex());
        notices = std::exchange(Pending(), {});
    }
    for (const Notice& n : notices) {
        SystemDialogs::MessageRequest request;
        request.caption = LangReader::GetDescription(n.section, n.id);
        request.text = LangReader::GetText(n.section, n.id);
        if (!n.detail.empty()) request.text += "\n" + n.detail;
        request.icon = SystemDialogs::Icon::Warning;
        SystemDialogs::ShowMessage(request);
    }
}

}  // namespace MscDeferredNotice
