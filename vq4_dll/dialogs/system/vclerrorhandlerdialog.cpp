#include "dialogs/system/vclerrorhandlerdialog.h"

#include <sstream>

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/err_handling.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "ERROR_HANDLER_DIALOG";
}  // namespace

TErrorHandlerDialog::TErrorHandlerDialog(QWidget* owner)
    : VclDialogBase(owner, "src\\vclerrorhandlerdialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("ErrorHandlerDialog");
    setFixedSize(492, 329);

    error_panel_ = new QFrame(this);
    error_panel_->setObjectName("error_panel_");
    error_panel_->setGeometry(8, 8, 476, 270);
    error_panel_->setAutoFillBackground(true);
    error_panel_->setBackgroundRole(QPalette::Base);
    error_list_ = vclErrorTextPane(error_panel_);

    close_button_ = new QPushButton(this);
    close_button_->setObjectName("close_button_");
    close_button_->setGeometry(191, 290, 109, 28);

    setWindowTitle(vclLangHeadline(kSection));
    close_button_->setText(ButtonText("CLOSE"));

    FillList();

    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
}

TErrorHandlerDialog::~TErrorHandlerDialog() = default;

void TErrorHandlerDialog::FillList() {
    error_list_->hide();
    error_list_->clear();
    QStringList lines;
    try {
        auto handler = MscSingleInstance<ErrHandling>::GetUser();
        // Holds the handler's lock: reports from other threads wait until the list is read.
        ErrHandling::Iterator it(*handler.Get());
        while (it.HasMore()) {
            const ErrHandling::DescibeError* record = it.Next();
            if (!record) continue;
            std::ostringstream line;
            line << *record;
            std::string text = line.str();
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            lines << vclFromCp1252(text);
        }
    } catch (...) {
        // No handler, or a record that cannot be written: the lines so far stay.
    }
    error_list_->setPlainText(lines.join('\n'));
    error_list_->show();
}

void TErrorHandlerDialog::close_button_Click() {
    try {
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        status->ResetError();
    } catch (...) {
        // Without a status model there is no flag to clear.
    }
    accept();
}

namespace {

// Shown modally on the GUI thread; a window that cannot be built raises, which the error
// interface reports.
int ShowErrorHandlerDialog() {
    return VclGuiThread::Invoke([] {
        TErrorHandlerDialog dialog(nullptr);
        dialog.exec();
        return 0;
    });
}

}  // namespace

void vclRegisterErrorHandlerDialog() {
    ErrHandlingHooks::SetErrorHandlerDialog(&ShowErrorHandlerDialog);
}

namespace {
// The error interface finds the window as soon as the library is loaded.
const bool g_registeredAtLoad = (vclRegisterErrorHandlerDialog(), true);
}  // namespace
