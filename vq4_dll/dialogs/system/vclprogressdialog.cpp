/*
 * Shows a running action and its percentage in a small window that other threads can feed without
 * touching a control. Reports come in through three callbacks, which look up the open window and
 * store a percentage, an action id or a visible flag in it. A timer on the window then copies the
 * stored values into the controls, applies the flag and carries out a requested close. The
 * callbacks are installed at the end of construction and taken out first in destruction.
 */
#include "dialogs/system/vclprogressdialog.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_thread.h"

namespace {

// Reporter callbacks: they run on the reporting thread, under the reporter's "progress-lock"
// (taken before "vcl-progress-progress_lock", never the other way round), and only store.
template <class F>
void withDialog(F&& f) {
    // Held over both the lookup and the use: the destructor drops the registration under the same
    // lock, so the window found here cannot go away before f returns.
    MscLockGuard guard(TProgressDialog::ProgressLock());
    try {
        auto user = MscSingleInstance<TProgressDialog::SingleWrapper>::GetUser();
        f(*user->GetDialog());
    } catch (...) {
    }
}

void progressStatusCallback(uint16_t percent) {
    withDialog([percent](TProgressDialog& d) { d.SetProgress(percent); });
}

void progressActionCallback(std::string actionId) {
    withDialog([&actionId](TProgressDialog& d) {
        d.SetAction(actionId);
        VclMessageViewer::AddMessageToInstance(actionId);
    });
}

// The window's title names the action: its short name where the language file gives one (the
// action's description), else its text without the trailing dots.
QString ActionTitle(const std::string& actionId) {
    const QString name = vclLangDescription("ACTION_STATUS", actionId);
    if (!name.trimmed().isEmpty()) return name.trimmed();
    QString text = vclLangText("ACTION_STATUS", actionId).trimmed();
    while (text.endsWith('.') || text.endsWith(QChar(0x2026))) text.chop(1);
    // Trimmed again because a blank may have stood before the dots: "Scan ..." leaves "Scan "
    // after the loop.
    return text.trimmed();
}

int progressVisibleCallback(bool show) {
    withDialog([show](TProgressDialog& d) {
        if (show)
            d.SetVisibleFlag();
        else
            d.ClearVisibleFlag();
    });
    return 0;
}

}  // namespace

TProgressDialog::SingleWrapper::SingleWrapper(TProgressDialog* dialog)
    : registration_(this), dialog_(dialog) {}

MscLockable& TProgressDialog::ProgressLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("vcl-progress-progress_lock");
    return lock;
}

TProgressDialog::TProgressDialog(QWidget* owner, const std::string& actionId)
    : VclDialogBase(
          owner, "src\\vclprogressdialog.cpp",
          Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    // Registering comes before the controls and the callbacks: when a second window fails here,
    // its destructor does not run and the callbacks of the first one stay as they were.
    singleWrapper_ = std::make_unique<SingleWrapper>(this);
    setObjectName("ProgressDialog");
    setFixedSize(518, 134);
    setCursor(Qt::WaitCursor);
    SetHideKey(true);

    PanelLabel = new QFrame(this);
    PanelLabel->setObjectName("PanelLabel");
    PanelLabel->setFrameShape(QFrame::Panel);
    PanelLabel->setFrameShadow(QFrame::Raised);
    PanelLabel->setGeometry(10, 10, 493, 60);
    label_message_ = new QLabel(PanelLabel);
    label_message_->setObjectName("label_message_");
    label_message_->setAlignment(Qt::AlignCenter);
    label_message_->setWordWrap(true);
    auto* layout = new QVBoxLayout(PanelLabel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label_message_);

    progress_action_ = new QProgressBar(this);
    progress_action_->setObjectName("progress_action_");
    progress_action_->setGeometry(52, 89, 414, 18);
    progress_action_->setRange(0, 100);
    progress_action_->setValue(0);
    progress_action_->setTextVisible(false);

    Label_0P = new QLabel("0 %", this);
    Label_0P->setObjectName("Label_0P");
    Label_0P->setGeometry(18, 89, 32, 18);
    Label_0P->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_100p = new QLabel("100 %", this);
    Label_100p->setObjectName("Label_100p");
    Label_100p->setGeometry(473, 89, 40, 18);

    {
        // Same order as in a callback: the progress lock first, then actionMutex_. The starting
        // action is stored before the callbacks are installed, so it cannot overwrite a reported
        // one.
        MscLockGuard guard(ProgressLock());
        std::lock_guard<std::mutex> text(actionMutex_);
        actionId_ = actionId;
    }
    // The message stays empty until showEvent or the first tick calls ShowValues.
    label_message_->setText(QString());
    setWindowTitle(actionId.empty() ? QString() : ActionTitle(actionId));

    // Outside "vcl-progress-progress_lock": the setters take "progress-lock".
    MscProgress::SetStatusCallback(progressStatusCallback);
    MscProgress::SetActionCallback(progressActionCallback);
    MscProgress::SetVisibleCallback(progressVisibleCallback);

    close_timer_ = new QTimer(this);
    close_timer_->setObjectName("close_timer_");
    close_timer_->setTimerType(Qt::PreciseTimer);
    close_timer_->setInterval(250);
    connect(close_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { close_timer_Timer(); }); });
    // Runs while the window is hidden too, since a later visible flag or close request is noticed
    // only at a tick.
    close_timer_->start();
}

TProgressDialog::~TProgressDialog() {
    // The callbacks go before ProgressLock is taken: the setters take "progress-lock", and a
    // reporting thread holding that one may be waiting for ProgressLock, so the reverse order
    // could deadlock.
    try {
        MscProgress::SetStatusCallback(nullptr);
        MscProgress::SetActionCallback(nullptr);
        MscProgress::SetVisibleCallback(nullptr);
    } catch (...) {
    }
    // A callback still under way finds no window once the registration is gone.
    MscLockGuard guard(ProgressLock());
    singleWrapper_.reset();
}

void TProgressDialog::SetProgress(uint16_t percent) {
    // Keeps the value within the bar's range of 0 to 100; 65535, for instance, is stored as 100.
    percentage_ = percent > 100 ? uint16_t{100} : percent;
}

void TProgressDialog::SetAction(const std::string& actionId) {
    std::lock_guard<std::mutex> lock(actionMutex_);
    actionId_ = actionId;
}

std::string TProgressDialog::GetAction() const {
    std::lock_guard<std::mutex> lock(actionMutex_);
    return actionId_;
}

// Works on a copy of the action id, so actionMutex_ is already free during the text lookups and a
// reporting thread does not wait for them. An empty id clears both message and title.
void TProgressDialog::ShowValues() {
    progress_action_->setValue(percentage_);
    std::string id = GetAction();
    label_message_->setText(id.empty() ? QString() : vclLangText("ACTION_STATUS", id));
    const QString title = id.empty() ? QString() : ActionTitle(id);
    if (title != windowTitle()) setWindowTitle(title);
}

// The close request is tested before the visible flag, and the return matters: setVisible would
// otherwise bring the window just closed back on the screen. A request waits for the next tick, up
// to about 250 ms.
void TProgressDialog::close_timer_Timer() {
    ShowValues();
    if (closeFlag_) {
        done(QDialog::Rejected);
        return;
    }
    // Only the last state counts: a hide and a show between two ticks leave the window as it was.
    setVisible(visibleFlag_ != 0);
}

void TProgressDialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    // The first values show at once, not a tick later.
    Handle([this] { ShowValues(); });
}

void TProgressDialog::closeEvent(QCloseEvent* event) {
    // Only the owner closes the window (close flag); the operator cannot.
    if (!closeFlag_) {
        event->ignore();
        return;
    }
    VclDialogBase::closeEvent(event);
}

// Qt's accept and reject both end here, so without a close request neither can finish the dialog.
// closed_ is set last because the viewer's thread polls it through IsClosed and has the window
// deleted once it is true.
void TProgressDialog::done(int result) {
    if (!closeFlag_) return;
    VclDialogBase::done(result);
    closed_ = true;
}
