/*
 * Shows the viewer's message log in a read-only text field. Requests to refresh or close only
 * raise atomic flags and touch no widget; the dialog's own timer polls them and does the work in
 * the window's thread. A rebuild copies the whole log under the viewer's lock. Position and size
 * are read from the PC settings on construction and written back on closing.
 */
#include "dialogs/system/vclmessagedialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/pccfg_manager.h"
#include "windowfit/window_fit.h"

namespace {
const char* const kSection = "MESSAGE_DIALOG";
}  // namespace

TMessageDialog::TMessageDialog(QWidget* owner, VclMessageViewer* viewer)
    : VclDialogBase(
          owner, "src\\vclmessagedialog.cpp",
          Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      viewer_(viewer) {
    setObjectName("MessageDialog");
    SetKeyPreview(false);
    setSizeGripEnabled(true);
    setMinimumSize(250, 60);
    resize(400, 100);

    msg_memo_ = new QPlainTextEdit(this);
    msg_memo_->setObjectName("msg_memo_");
    msg_memo_->setReadOnly(true);
    msg_memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    msg_memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    msg_memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    msg_memo_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(msg_memo_);

    clear_msg_action_ = new QAction(this);
    clear_msg_action_->setObjectName("clear_msg_action_");
    clear_msg_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    clear_msg_action_->setShortcutContext(Qt::WindowShortcut);
    addAction(clear_msg_action_);
    connect(clear_msg_action_, &QAction::triggered, this,
            [this] { Handle([this] { clear_msg_action_Execute(); }); });

    popup_ = new QMenu(this);
    popup_->setObjectName("popup_");
    popup_->addAction(clear_msg_action_);
    msg_memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(msg_memo_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(msg_memo_->viewport()->mapToGlobal(at)); });

    setWindowTitle(vclLangHeadline(kSection));
    clear_msg_action_->setText(vclLangText(kSection, "clear_msg_action_"));
    msg_memo_->clear();

    RestoreGeometry();

    timer_ = new QTimer(this);
    timer_->setObjectName("timer_");
    timer_->setTimerType(Qt::PreciseTimer);
    // Ten messages within one 250 ms interval cost a single rebuild, since they all raise the same
    // flag.
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, [this] { Handle([this] { timer_Timer(); }); });
    timer_->start();
}

TMessageDialog::~TMessageDialog() = default;

void TMessageDialog::RestoreGeometry() {
    // Without PC settings the window keeps its design geometry and nothing is stored.
    try {
        auto settings = MscSingleInstance<PcCfgManager>::GetUser();
        int left = settings->ReadRegistryInteger(kLeft, 0);
        int top = settings->ReadRegistryInteger(kTop, 0);
        int width = settings->ReadRegistryInteger(kWidth, 400);
        int height = settings->ReadRegistryInteger(kHeight, 100);
        int first = settings->ReadRegistryInteger(kFirst, 1);
        if (first != 0) {
            settings->WriteRegistryInteger(kFirst, 0);
            QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
            // With a desktop of 1920 x 1040 at (0, 0) and the default size of 400 x 100, this
            // gives left 1520 and top 940. Adding x() and y() keeps the corner right when a panel
            // takes the left or top edge.
            left = desktop.x() + desktop.width() - width;
            top = desktop.y() + desktop.height() - height;
            storeFirstPlacement_ = true;
        }
        resize(width, height);
        // The stored place is that of the frame: the window lands there once it is framed.
        vq4fit::moveFrame(this, QPoint(left, top));
    } catch (...) {
    }
}

void TMessageDialog::showEvent(QShowEvent* event) {
    // The base fits the window, frame included, into the screen first.
    VclDialogBase::showEvent(event);
    if (!storeFirstPlacement_) return;
    // Cleared at once, so that only the first showing stores the corner and later ones write
    // nothing.
    storeFirstPlacement_ = false;
    Handle([this] { StoreGeometry(); });
}

void TMessageDialog::StoreGeometry() {
    try {
        auto settings = MscSingleInstance<PcCfgManager>::GetUser();
        // The corner is that of the frame but the size is without it, matching moveFrame and
        // resize in RestoreGeometry. With the inner corner stored instead, a 30 pixel title bar
        // would make the window open 30 pixels lower each time.
        const QPoint frame = vq4fit::frameGeometry(this).topLeft();
        settings->WriteRegistryInteger(kLeft, frame.x());
        settings->WriteRegistryInteger(kTop, frame.y());
        settings->WriteRegistryInteger(kWidth, width());
        settings->WriteRegistryInteger(kHeight, height());
    } catch (...) {
    }
}

void TMessageDialog::Rebuild() {
    MscLockGuard guard(viewer_->GetViewerLock());
    QStringList lines;
    for (const std::string& line : viewer_->LinesLocked()) lines << vclFromCp1252(line);
    // Setting the text scrolls back to the top; with painting held off, the operator does not see
    // that jump.
    msg_memo_->setUpdatesEnabled(false);
    msg_memo_->setPlainText(lines.join('\n'));
    // The last line stays in view.
    msg_memo_->verticalScrollBar()->setValue(msg_memo_->verticalScrollBar()->maximum());
    msg_memo_->horizontalScrollBar()->setValue(0);
    msg_memo_->setUpdatesEnabled(true);
    // Cleared while the viewer's lock is still held: a thread that adds a line and raises the flag
    // under that lock cannot have its request wiped out by this rebuild.
    refreshFlag_ = 0;
}

void TMessageDialog::timer_Timer() {
    if (refreshFlag_) Rebuild();
    if (closeFlag_) close();
}

void TMessageDialog::clear_msg_action_Execute() {
    // Both copies go: with the memo alone emptied, the next rebuild would bring the old lines
    // back.
    viewer_->ClearMessages();
    msg_memo_->clear();
}

bool TMessageDialog::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C belongs to the clear action, not to the memo's copy.
    if (watched == msg_memo_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Swallowed here, the event is not accepted by the memo, and so the window-wide shortcut
        // fires. The modifiers must match exactly; Ctrl+Shift+C passes on.
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) return true;
    }
    return VclDialogBase::eventFilter(watched, event);
}

void TMessageDialog::closeEvent(QCloseEvent* event) {
    // The operator's close box and the close request end the window alike.
    Handle([this] { StoreGeometry(); });
    event->accept();
    // Raised after the geometry is written, so that whoever polls IsClosed() finds that step over.
    // It also keeps done() from storing a second time.
    closed_ = true;
}

void TMessageDialog::done(int result) {
    if (!closed_) Handle([this] { StoreGeometry(); });
    VclDialogBase::done(result);
    closed_ = true;
}
