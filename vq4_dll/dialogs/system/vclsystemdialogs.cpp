#include "dialogs/system/vclsystemdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "dialogs/system/startup_dialog.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclprogressdialog.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "windowfit/file_dialog_fit.h"

using namespace SystemDialogs;

namespace {

// Qt's file list writes sizes and dates in the system's locale; this one writes them in the
// program's, so decimal commas and month names follow the language the operator chose.
class ProgramLocaleDates : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == 1 &&
            !files->isDir(mapToSource(index)))
            return QLocale().formattedDataSize(files->size(mapToSource(index)));
        if (files && role == Qt::DisplayRole && index.column() == 3)
            return QLocale().toString(files->lastModified(mapToSource(index)),
                                      QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

std::atomic<int> g_openersWatched{0};

// Looks at the opener on the GUI thread's timer until it ends, so that nothing waits on it;
// an end without a viewer calls failed there.
void WatchOpener(std::shared_ptr<DocumentOpener> opener, std::function<void()> failed) {
    constexpr int kLookMs = 100;
    ++g_openersWatched;
    VclGuiThread::Post([opener = std::move(opener), failed = std::move(failed)] {
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, opener, failed] {
            if (!opener->Ended()) return;
            timer->stop();
            timer->deleteLater();
            if (opener->Result() != 0) failed();
            --g_openersWatched;
        });
        timer->start(kLookMs);
    });
}

QMessageBox::StandardButton standardButton(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Abort:
            return QMessageBox::Abort;
        case Answer::Retry:
            return QMessageBox::Retry;
        case Answer::Ignore:
            return QMessageBox::Ignore;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
        case Answer::None:
            break;
    }
    return QMessageBox::NoButton;
}

// Identifier of the button's text in the language file's "BUTTONS" section.
const char* buttonTextId(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return "ok";
        case Answer::Cancel:
            return "cancel";
        case Answer::Abort:
            return "abort";
        case Answer::Retry:
            return "retry";
        case Answer::Ignore:
            return "ignore";
        case Answer::Yes:
            return "yes";
        case Answer::No:
            return "no";
        case Answer::None:
            break;
    }
    return nullptr;
}

// The button speaks the program's language; Qt's own word only where the file has none.
void applyButtonText(QAbstractButton* button, Answer answer) {
    const char* id = buttonTextId(answer);
    if (button == nullptr || id == nullptr) return;
    const QString text = vclLangText("BUTTONS", id);
    if (text != QLatin1String(id)) button->setText(text);
}

// Escape and the close box take the answer that gives up: Cancel, else No, else the only one.
Answer escapeAnswer(const std::vector<Answer>& answers) {
    for (Answer giveUp : {Answer::Cancel, Answer::No})
        if (std::find(answers.begin(), answers.end(), giveUp) != answers.end()) return giveUp;
    return answers.size() == 1 ? answers.front() : Answer::None;
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// File names are the file system's bytes (UTF-8), not language texts.
QString pathText(const std::string& path) {
    return QString::fromLocal8Bit(path);
}
std::string pathBytes(const QString& path) {
    return path.toLocal8Bit().toStdString();
}

QString filterText(const FileFilter& filter) {
    QString name = vclFromCp1252(filter.name);
    QString patterns =
        QString::fromStdString(filter.pattern).split(';', Qt::SkipEmptyParts).join(' ');
    // Qt reads the patterns from the parentheses; a name that already shows them is kept.
    if (patterns.isEmpty() || name.contains('(')) return name.isEmpty() ? patterns : name;
    return name.isEmpty() ? patterns : QString("%1 (%2)").arg(name, patterns);
}

// A line that names a file (an absolute path) is read and copied whole: it is laid out on a line
// of its own that never wraps, at a hyphen, a slash or a blank; the box widens for it. The other
// lines keep their blanks and wrap as plain text does. A text without such a line stays plain.
void setBoxText(QMessageBox& box, const QString& text) {
    const QStringList lines = text.split('\n');
    const auto names = [](const QString& line) { return line.startsWith('/'); };
    if (std::none_of(lines.begin(), lines.end(), names)) {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        return;
    }
    QString html;
    QStringList between;
    const auto paragraph = [&html](const QString& wrap, const QString& body) {
        html += QStringLiteral("<p style=\"margin:0; white-space:%1\">%2</p>").arg(wrap, body);
    };
    const auto flush = [&] {
        if (between.isEmpty()) return;
        const QString body = between.join(QStringLiteral("<br>"));
        // An empty paragraph would be dropped, and its empty line with it.
        paragraph(QStringLiteral("pre-wrap"), body.isEmpty() ? QStringLiteral(" ") : body);
        between.clear();
    };
    for (const QString& line : lines) {
        if (!names(line)) {
            between << line.toHtmlEscaped();
            continue;
        }
        flush();
        paragraph(QStringLiteral("pre"), line.toHtmlEscaped());
    }
    flush();
    box.setTextFormat(Qt::RichText);
    box.setText(html);
}

// A window that closes by itself (the progress window when its work ends, the start-up
// picture when a box comes): a box it owned would go with it unread.
bool closesByItself(const QWidget* window) {
    return qobject_cast<const TProgressDialog*>(window) != nullptr ||
           qobject_cast<const TStartupDialog*>(window) != nullptr;
}

// The window a box or file dialog belongs to: the modal window on top (the one the operator
// works in, whichever thread asks), else the active window; never one that closes by itself.
QWidget* openingWindow() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) window = QApplication::activeWindow();
    return window == nullptr || closesByItself(window) ? nullptr : window;
}

// The title of a box whose asker gave none: its window's, else that of a window of the program
// on the screen; never the program's file name.
QString windowTitleFor(QWidget* opener) {
    if (opener != nullptr) return opener->window()->windowTitle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !closesByItself(w) && !w->windowTitle().isEmpty())
            return w->windowTitle();
    return QString();
}

// Makes the dialog its opener's: modal, stacked above it (also above an opener that stays on
// top) and, once shown, the active window.
void belongTo(QDialog& dialog, QWidget* opener) {
    const bool onTop =
        opener != nullptr && opener->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop) dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
}

}  // namespace

Answer VclSystemDialogs::ShowMessage(const MessageRequest& request) {
    if (!VclGuiThread::HasApplication()) return console_.ShowMessage(request);
    return VclGuiThread::Invoke([&request] {
        QWidget* opener = openingWindow();
        // A box without a caption of its own names the window it comes from, never the program.
        QString title = vclFromCp1252(request.caption);
        if (title.isEmpty()) title = windowTitleFor(opener);
        // Owned by its opener, which may be freed while the box is open (a window of the
        // library closed from another thread): the box is then gone, and the answer is the one
        // that gives up.
        auto* box = new QMessageBox(messageIcon(request.icon), title, QString(),
                                    QMessageBox::NoButton, opener);
        setBoxText(*box, vclFromCp1252(request.text));
        const QPointer<QMessageBox> alive(box);
        belongTo(*box, opener);
        // Messages of the whole system stay above every other window.
        if (request.modality == Modality::System)
            box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
        std::vector<Answer> answers = ButtonAnswers(request.buttons);
        for (Answer a : answers) applyButtonText(box->addButton(standardButton(a)), a);
        // Return takes the default button.
        box->setDefaultButton(standardButton(DefaultAnswer(request)));
        const Answer giveUp = escapeAnswer(answers);
        box->setEscapeButton(box->button(standardButton(giveUp)));
        vclFitCaption(*box);
        box->exec();
        if (alive.isNull()) return giveUp;
        Answer answer = giveUp;
        QAbstractButton* clicked = box->clickedButton();
        for (Answer a : answers)
            if (clicked && clicked == box->button(standardButton(a))) answer = a;
        delete box;
        return answer;
    });
}

std::optional<std::string> VclSystemDialogs::AskFile(const FileRequest& request) {
    if (!VclGuiThread::HasApplication()) return console_.AskFile(request);
    return VclGuiThread::Invoke([&request]() -> std::optional<std::string> {
        QWidget* opener = openingWindow();
        // Owned by its opener, as a box is: gone with it, it answers as cancelled.
        auto* dialog = new QFileDialog(opener, vclFromCp1252(request.title));
        const QPointer<QFileDialog> alive(dialog);
        belongTo(*dialog, opener);
        dialog->setProxyModel(new ProgramLocaleDates(dialog));
        const bool save = request.kind == FileRequest::Kind::Save;
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save || !request.mustExist ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
        if (save && !request.confirmOverwrite)
            dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList filters;
        for (const FileFilter& f : request.filters) filters << filterText(f);
        if (!filters.isEmpty()) dialog->setNameFilters(filters);
        if (!request.defaultExtension.empty())
            dialog->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        if (!request.initialDirectory.empty())
            dialog->setDirectory(pathText(request.initialDirectory));
        if (!request.fileName.empty()) dialog->selectFile(pathText(request.fileName));
        vq4fit::fitFileDialog(*dialog);
        const bool chosen = dialog->exec() == QDialog::Accepted;
        if (alive.isNull()) return std::nullopt;
        std::optional<std::string> path;
        if (chosen && !dialog->selectedFiles().isEmpty())
            path = pathBytes(dialog->selectedFiles().front());
        delete dialog;
        return path;
    });
}

int VclSystemDialogs::OpenDocument(const DocumentRequest& request) {
    int check = CheckDocument(request.path);
    if (check != 0) return check;
    if (!VclGuiThread::HasApplication()) return console_.OpenDocument(request);
    // The desktop's own opener, judged by how it ends: a started opener alone does not mean
    // that any viewer shows the document. The windows keep painting while it is waited for.
    auto opener = std::make_shared<DocumentOpener>(request.path);
    VclGuiThread::WaitUntil([&opener] { return opener->Ended(); }, OpenerWaitMs());
    // An opener that tries its fallbacks one after the other may fail long after the wait.
    if (!opener->Ended() && request.failedLate) WatchOpener(opener, request.failedLate);
    return opener->Result();
}

int VclSystemDialogs::OpenersWatched() {
    return g_openersWatched.load();
}
