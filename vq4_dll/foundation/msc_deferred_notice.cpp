/*
 * Shows a notice in a warning box at once when the LangReader instance exists, and otherwise
 * queues it under a mutex until ShowPending empties the queue. Texts are looked up and filled in
 * only by Show, so a queued notice holds just its keys and raw values.
 */
#include "foundation/msc_deferred_notice.h"

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {

struct Notice {
    std::string section;
    std::string id;
    std::string detail;
    std::vector<MscDeferredNotice::Arg> args;
};

std::mutex& NoticeMutex() {
    static std::mutex m;
    return m;
}

std::vector<Notice>& Pending() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::vector<Notice>& notices = *new std::vector<Notice>;
    return notices;
}

// Each %s of the text takes the next value, in one pass: a value is never read as a format.
std::string Filled(const std::string& text, const std::vector<MscDeferredNotice::Arg>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Once the values run out, a further %s stays as written, and surplus values are dropped:
        // "%s/%s" with the single value "a" gives "a/%s".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < args.size()) {
            const MscDeferredNotice::Arg& arg = args[next++];
            out += arg.isReason ? mscReasonInWords(arg.text) : arg.text;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void Show(const Notice& n) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetDescription(n.section, n.id);
    request.text = Filled(LangReader::GetText(n.section, n.id), n.args);
    if (!n.detail.empty()) request.text += "\n" + n.detail;
    request.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(request);
}

}  // namespace

namespace MscDeferredNotice {

void Add(const std::string& section, const std::string& id, const std::string& detail,
         std::vector<Arg> args) {
    Notice notice{section, id, detail, std::move(args)};
    if (MscSingleInstance<LangReader>::Exists()) {
        Show(notice);
        return;
    }
    std::lock_guard<std::mutex> lock(NoticeMutex());
    Pending().push_back(std::move(notice));
}

void ShowPending() {
    std::vector<Notice> notices;
    {
        // The queue is swapped for an empty one under the lock, and the boxes are shown after its
        // release: an open box holds up no Add of another thread, and a second call does not
        // repeat a notice.
        std::lock_guard<std::mutex> lock(NoticeMutex());
        notices = std::exchange(Pending(), {});
    }
    for (const Notice& n : notices) Show(n);
}

}  // namespace MscDeferredNotice
