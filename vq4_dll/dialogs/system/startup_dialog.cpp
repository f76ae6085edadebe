#include "dialogs/system/startup_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/msc_save_stream.h"
#include "foundation/startup.h"

// ---------------------------------------------------------------- the window

TStartupDialog::Content TStartupDialog::Load(const std::string& infoPath,
                                             const std::string& picturePath) {
    Content content;
    if (!content.picture.load(QString::fromStdString(picturePath)))
        throw std::runtime_error("the start-up picture cannot be read: " + picturePath);
    content.records = ReadInfoFile(infoPath);
    return content;
}

TStartupDialog::TStartupDialog(QWidget* owner, const std::string& infoPath,
                               const std::string& picturePath)
    : TStartupDialog(owner, infoPath, picturePath, Load(infoPath, picturePath)) {}

TStartupDialog::TStartupDialog(QWidget* owner, const std::string& infoPath,
                               const std::string& picturePath, Content content)
    : VclDialogBase(owner, "src\\startup_dialog.cpp",
                    Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picturePath_(picturePath),
      lock_(std::make_unique<MscLockable>("startup-dialog")),
      infoPath_(infoPath) {
    setObjectName("StartupDialog");
    setWindowTitle("Startup");
    SetHideKey(true);
    // Taken until the window is shown for the first time.
    lock_->Lock(0);
    lockHeld_ = true;

    default_font_ = QFont("Arial");
    default_font_.setPixelSize(11);

    image_ = new QLabel(this);
    image_->setObjectName("image_");
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    close_timer_ = new QTimer(this);
    close_timer_->setObjectName("close_timer_");
    close_timer_->setInterval(1000);
    connect(close_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { close_timer_Timer(); }); });

    Build(std::move(content));
    setFixedSize(544, 358);
    image_->setGeometry(0, 0, 544, 358);
    image_->lower();
}

TStartupDialog::~TStartupDialog() {
    if (lockHeld_) lock_->Unlock();
}

void TStartupDialog::Build(Content content) {
    image_->setPixmap(QPixmap::fromImage(content.picture));
    records_ = std::move(content.records);
    for (const InfoItem& record : records_) {
        if (record.show != 1) continue;
        auto* label = new QLabel(vclFromCp1252(record.text), this);
        label->setObjectName(QString("info_label_%1").arg(labels_.size()));
        QFont font = default_font_;
        if (record.fontSize > 0) font.setPointSize(record.fontSize);
        font.setBold(record.bold == 1);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         QColor(record.colour & 0xFF, (record.colour >> 8) & 0xFF,
                                (record.colour >> 16) & 0xFF));
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
        label->move(record.left, record.top);
        label->adjustSize();
        labels_.push_back(label);
    }
}

void TStartupDialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    if (!event->spontaneous()) Handle([this] { FormShow(); });
}

void TStartupDialog::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    VclDialogBase::hideEvent(event);
}

bool TStartupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal()) {
            SetCloseFlag();
            close();
        }
    }
    return VclDialogBase::eventFilter(watched, event);
}

void TStartupDialog::FormShow() {
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    close_timer_->start();
    qApp->installEventFilter(this);
    if (lockHeld_) {
        lockHeld_ = false;
        lock_->Unlock();
    }
}

void TStartupDialog::close_timer_Timer() {
    if (closeFlag_ == 1) close();
}

// ---------------------------------------------------------------- the start-up thread's splash

namespace {

// What the start-up thread and the window on the GUI thread share. The window lives on the GUI
// thread; the start-up thread only waits for its end or for the close request.
struct SplashState {
    std::mutex mutex;
    std::condition_variable changed;
    bool closeRequested = false;
    bool closed = false;
    QPointer<TStartupDialog> window;  // GUI thread only

    void MarkClosed() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        changed.notify_all();
    }
};

void CloseWindow(const std::shared_ptr<SplashState>& state) {
    if (!state->window) return;
    state->window->SetCloseFlag();
    state->window->close();
}

class VclStartupSplash : public StartupSplash {
  public:
    // Hands the window to the GUI thread at once: it is built there at the next turn of the
    // event loop, so a GUI thread that serves its events right after the start-up sequence
    // returned shows the splash before its own initialisation.
    VclStartupSplash(const std::string& infoPath, const std::string& picturePath,
                     TStartupDialog::Content content)
        : state_(std::make_shared<SplashState>()) {
        auto shared = std::make_shared<TStartupDialog::Content>(std::move(content));
        VclGuiThread::Post([state = state_, shared, infoPath, picturePath] {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->closeRequested) {
                    state->closed = true;
                    state->changed.notify_all();
                    return;
                }
            }
            try {
                auto* window =
                    new TStartupDialog(nullptr, infoPath, picturePath, std::move(*shared));
                window->setAttribute(Qt::WA_DeleteOnClose);
                QObject::connect(window, &QObject::destroyed, [state] { state->MarkClosed(); });
                state->window = window;
                window->show();
            } catch (...) {
                state->MarkClosed();
            }
        });
    }

    // The start-up thread waits for the window's end or for the close request; it never
    // waits on the GUI thread, which may be busy with the program's start.
    void ShowModal() override {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->closed || state_->closeRequested; });
    }

    void RequestClose() override {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->closeRequested = true;
            state_->changed.notify_all();
        }
        auto state = state_;
        if (VclGuiThread::IsGuiThread())
            CloseWindow(state);
        else
            VclGuiThread::Post([state] { CloseWindow(state); });
    }

  private:
    std::shared_ptr<SplashState> state_;
};

// Runs on the start-up thread: everything that may fail is read here, so that a broken picture
// or info file only means no splash.
std::unique_ptr<StartupSplash> CreateSplash(const std::string& infoPath,
                                            const std::string& picturePath) {
    if (!VclGuiThread::HasApplication()) return nullptr;
    TStartupDialog::Content content = TStartupDialog::Load(infoPath, picturePath);
    return std::make_unique<VclStartupSplash>(infoPath, picturePath, std::move(content));
}

}  // namespace

void vclRegisterStartupSplash() {
    StartupHooks::SetSplashFactory(&CreateSplash);
}

namespace {
// The start-up sequence finds the window as soon as the library is loaded.
const bool g_registeredAtLoad = (vclRegisterStartupSplash(), true);
}  // namespace
