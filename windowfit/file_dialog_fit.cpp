#include "windowfit/file_dialog_fit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

#include "windowfit/window_fit.h"

namespace vq4fit {
namespace {

// Size, type and date are read whole; the name takes the room that is left, and the dialog
// widens (within the screen) as far as the longest name of a folder needs once it is listed.
void fitColumns(QFileDialog& dialog) {
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (files == nullptr) return;
    QHeaderView* head = files->header();
    head->setStretchLastSection(false);
    for (int c = 0; c < head->count(); ++c)
        head->setSectionResizeMode(c, c == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [&dialog, files, head] {
        // The view's own measure of a column's cells (public only on the base class).
        const QAbstractItemView* cells = files;
        int needed = 0;
        for (int c = 0; c < head->count(); ++c)
            if (!head->isSectionHidden(c))
                needed += std::max(head->sectionSizeHint(c), cells->sizeHintForColumn(c));
        const int missing = needed - files->viewport()->width();
        if (missing <= 0) return;
        dialog.resize(dialog.width() + missing, dialog.height());
        fitToScreen(&dialog);
    });
}

// The closed list shortens a long folder in the middle, and so does the opened one: the start of
// the path and the folder's own name stay in sight, and the whole path is the tip of each.
void showWholeFolders(QFileDialog& dialog) {
    auto* folders = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (folders == nullptr) return;
    folders->view()->setTextElideMode(Qt::ElideMiddle);
    const auto tips = [&dialog, folders] {
        for (int i = 0; i < folders->count(); ++i)
            folders->setItemData(i, folders->itemText(i), Qt::ToolTipRole);
        folders->setToolTip(QDir::toNativeSeparators(dialog.directory().absolutePath()));
    };
    // The dialog inserts a folder's line first and writes its path after: the tips follow once
    // the dialog is through.
    const auto soon = [folders, tips] {
        QMetaObject::invokeMethod(folders, tips, Qt::QueuedConnection);
    };
    QObject::connect(folders->model(), &QAbstractItemModel::rowsInserted, folders, soon);
    QObject::connect(folders->model(), &QAbstractItemModel::modelReset, folders, soon);
    QObject::connect(folders, &QComboBox::currentIndexChanged, folders, soon);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, folders, soon);
    tips();
}

}  // namespace

void fitFileDialog(QFileDialog& dialog) {
    fitColumns(dialog);
    showWholeFolders(dialog);
}

}  // namespace vq4fit
