// Standard popups of the panel layer: message, yes/no question, file selection.

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

#include "ui/ui_internal.h"
#include "ui/ui_runtime.h"
#include "windowfit/file_dialog_fit.h"

using namespace vq4ui::detail;

namespace {

// A short message under a long title would leave the window system to cut the title: the box is
// made as wide as the title needs in a title bar, in the bold font most window systems use there,
// beside the bar's icon and buttons (about 120 pixels). Call before the box is shown.
void fitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont font = QGuiApplication::font();
    font.setBold(true);
    constexpr int kTitleBarCost = 120;
    const QMargins margins = grid->contentsMargins();
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarCost -
                      margins.left() - margins.right();
    grid->addItem(new QSpacerItem(std::max(width, 0), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QWidget* popupParent() {
    // Keep the popup over the window the operator works in.
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (Panel* p = findPanel(rt().activePanel); p != nullptr && !p->window.isNull())
        return p->window->window();
    return nullptr;
}

// Qt's file list writes sizes and dates in the system's locale; this one writes them in the
// program's, so a German operator reads "47,9 KiB" and German dates on any system.
class ProgramLocaleFiles : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1 && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        if (index.column() == 3)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// "*.cfg;*.txt" -> "*.cfg *.txt" as the file dialog wants it, plus "all files".
QString dialogFilter(const char* filter) {
    QString f = toQ(filter).trimmed();
    if (f.isEmpty()) return QStringLiteral("*");
    QStringList patterns = f.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    return patterns.join(QLatin1Char(' ')) + QStringLiteral(";;*");
}

}  // namespace

void uiSetPopupHook(UiPopupHook hook) {
    if (guard() != UI_OK) return;
    rt().popupHook = std::move(hook);
}

int uiMessagePopup(const char* title, const char* message) {
    UI_GUARD();
    if (rt().popupHook) {
        UiPopupRequest request;
        request.kind = UI_POPUP_MESSAGE;
        request.title = title != nullptr ? title : "";
        request.message = message != nullptr ? message : "";
        rt().popupHook(request, nullptr);
        return UI_OK;
    }
    QMessageBox box(QMessageBox::NoIcon, toQ(title), toQ(message), QMessageBox::Ok, popupParent());
    fitCaption(box);
    box.exec();
    return UI_OK;
}

int uiConfirmPopup(const char* title, const char* message) {
    UI_GUARD();
    if (rt().popupHook) {
        UiPopupRequest request;
        request.kind = UI_POPUP_CONFIRM;
        request.title = title != nullptr ? title : "";
        request.message = message != nullptr ? message : "";
        return rt().popupHook(request, nullptr) != 0 ? 1 : 0;
    }
    QMessageBox box(QMessageBox::Question, toQ(title), toQ(message),
                    QMessageBox::Yes | QMessageBox::No, popupParent());
    box.setDefaultButton(QMessageBox::Yes);
    fitCaption(box);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int uiFileSelectPopup(const char* defaultDirectory, const char* defaultFileName, const char* filter,
                      const char* title, int mode, std::string* path) {
    UI_GUARD();
    if (path == nullptr || (mode != UI_FILE_LOAD && mode != UI_FILE_SAVE)) return UI_ERR_ARGUMENT;
    path->clear();
    if (rt().popupHook) {
        UiPopupRequest request;
        request.kind = UI_POPUP_FILE_SELECT;
        request.title = title != nullptr ? title : "";
        request.defaultDirectory = defaultDirectory != nullptr ? defaultDirectory : "";
        request.defaultFileName = defaultFileName != nullptr ? defaultFileName : "";
        request.filter = filter != nullptr ? filter : "";
        request.mode = mode;
        const int result = rt().popupHook(request, path);
        if (result != UI_FILE_EXISTING && result != UI_FILE_NEW) path->clear();
        return path->empty() ? UI_FILE_NONE : result;
    }
    // Paths are file-system names (bytes as the system stores them), not texts.
    QString start = defaultDirectory != nullptr ? QFile::decodeName(defaultDirectory) : QString();
    if (defaultFileName != nullptr && *defaultFileName != 0)
        start = start.isEmpty() ? QFile::decodeName(defaultFileName)
                                : start + QLatin1Char('/') + QFile::decodeName(defaultFileName);
    QFileDialog dialog(popupParent(), toQ(title), start, dialogFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new ProgramLocaleFiles(&dialog));
    if (mode == UI_FILE_SAVE) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    vq4fit::fitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return UI_FILE_NONE;
    const QString chosen = dialog.selectedFiles().first();
    *path = QFile::encodeName(chosen).toStdString();
    return QFileInfo::exists(chosen) ? UI_FILE_EXISTING : UI_FILE_NEW;
}
