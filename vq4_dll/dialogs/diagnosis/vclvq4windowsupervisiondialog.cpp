/*
 * Runs the calibration from a fixed-size modal window and puts the scanner's answer into two
 * read-only grids. A static initialiser hands the opening function to the diagnosis hook;
 * ShowModal then creates, runs and deletes the window on the GUI thread. The constructor lays out
 * the controls, fills in the fixed texts and lets the current rights decide which controls are on.
 * A click asks for the rights again, checks the password below the maker's level, sends one write
 * through DgnManager and gives the answer to ShowValues once its size has been checked. Rights and
 * password hash are not kept in the window; each check asks for them anew.
 */
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QVBoxLayout>
#include <filesystem>
#include <stdexcept>

#include "authority/ath_interface.h"
#include "authority/ath_maker_secrets.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_window_hooks.h"
#include "dialogs/authority/vclpasswordkeys.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/exception_report.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_string.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "WIN_SUPERVISION_DIALOG";
const char* const kSource = "src\\vclvq4windowsupervisiondialog.cpp";
constexpr uint16_t kAdjustWindowsSupervision = 5;
// Six items of eight 16-bit values take 6 * 8 * 2 = 96 bytes. ShowValues reads bytes 0 to 95 and
// does not show the last two, but the length must still match exactly.
constexpr size_t kAnswerSize = 98;
// Data rows of both grids. Grid builds 7 rows, one heading row plus these six, so a change here
// must be matched there and in kAnswerSize.
constexpr int kItems = 6;
// Lowest level that calibrates without a password; higher levels count as maker too, because
// IsMaker compares with >=.
constexpr uint16_t kMakerLevel = 5;

// The maker's secrets sit beside the device info file, in the configuration files.
std::string DefaultSecretsPath() {
    // Only the folder of the device info file is used. An empty path gives no folder, so the
    // fallback is resolved relative to the program instead.
    const std::string info = Startup::GetDeviceInfoFilePath();
    if (!info.empty())
        return (std::filesystem::path(info).parent_path() / AthMakerSecrets::kFileName).string();
    return Startup::ResolveProgramRelative(std::string("config_files/") +
                                           AthMakerSecrets::kFileName);
}

// Builds a table that needs no scrolling: the real headers are hidden, and row 0 and column 0 take
// their place. The outer size is therefore computed from the cells and must follow any change of
// row height or column width.
QTableWidget* Grid(QWidget* parent, const char* name, int columns, int x, int y) {
    auto* grid = new QTableWidget(7, columns, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    // The item names get 132 pixels and each value column 64, so seven columns add up to 132 + 6 *
    // 64 = 516 and three to 260.
    int width = 0;
    for (int c = 0; c < columns; ++c) {
        grid->setColumnWidth(c, c == 0 ? 132 : 64);
        width += c == 0 ? 132 : 64;
    }
    for (int r = 0; r < 7; ++r) grid->setRowHeight(r, 20);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < columns; ++c) {
            // Every cell gets its item here, because item() returns null for a cell without one
            // and SetCell uses the result unchecked.
            auto* item = new QTableWidgetItem;
            if (r == 0 || c == 0) item->setBackground(grid->palette().button());
            grid->setItem(r, c, item);
        }
    // The frame is drawn inside the widget, so its width is added on both sides; otherwise the
    // last row and column would be cut off.
    grid->setGeometry(x, y, width + 2 * grid->frameWidth(), 7 * 20 + 2 * grid->frameWidth());
    return grid;
}

// Row and column must lie inside the grid, since the item is not checked for null.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->item(row, column)->setText(text);
}

int ShowWindowSupervisionDialog() {
    return TVQ4WindowSupervisionDialog::ShowModal();
}

// The diagnosis interface opens this window through its hook once the window layer is loaded.
const bool g_registered =
    (DgnWindowHooks::SetWindowSupervisionDialog(ShowWindowSupervisionDialog), true);
}  // namespace

// Called at each password check rather than once, so a function assigned later takes effect at the
// next check.
std::string (*TVQ4WindowSupervisionDialog::secretsPath)() = DefaultSecretsPath;

int TVQ4WindowSupervisionDialog::ShowModal() {
    (void)g_registered;
    // The hook may be called from another thread, while Qt widgets have to be created and run on
    // the GUI thread.
    return VclGuiThread::Invoke([] {
        // The window has no owner that would free it, hence the explicit delete after exec. The
        // result tells only whether the window was created: closing it gives 0 whether or not a
        // calibration ran or succeeded.
        auto* dialog = new (std::nothrow) TVQ4WindowSupervisionDialog(nullptr);
        if (!dialog) return -1;
        dialog->exec();
        delete dialog;
        return 0;
    });
}

TVQ4WindowSupervisionDialog::TVQ4WindowSupervisionDialog(QWidget* owner)
    : VclDialogBase(owner, kSource, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("VQ4WindowSupervisionDialog");
    setFixedSize(681, 535);

    value_panel_ = vclControl<QFrame>(this, "value_panel_", 10, 8, 661, 40);
    value_label_ = vclPanelLabel(value_panel_, "value_label_", Qt::AlignCenter, 2);
    value_grid_ = Grid(this, "value_grid_", 7, 10, 52);
    ref_panel_ = vclControl<QFrame>(this, "ref_panel_", 10, 206, 661, 40);
    ref_label_ = vclPanelLabel(ref_panel_, "ref_label_", Qt::AlignCenter, 2);
    ref_grid_ = Grid(this, "ref_grid_", 3, 10, 250);
    message_panel_ = vclControl<QFrame>(this, "message_panel_", 10, 402, 661, 44);
    message_panel_->setFrameShape(QFrame::StyledPanel);
    message_label_ = vclPanelLabel(message_panel_, "message_label_", Qt::AlignCenter, 2);
    QFont bold = message_label_->font();
    bold.setBold(true);
    message_label_->setFont(bold);
    password_label_ = vclControl<QLabel>(this, "password_label_", 10, 458, 200, 24);
    password_edit_ = vclControl<QLineEdit>(this, "password_edit_", 215, 458, 200, 24);
    password_edit_->setMaxLength(25);
    password_edit_->setEchoMode(QLineEdit::Password);
    adjust_button_ = vclControl<QPushButton>(this, "adjust_button_", 10, 497, 140, 28);
    close_button_ = vclControl<QPushButton>(this, "close_button_", 531, 497, 140, 28);
    // Return closes: a calibration rewrites the scanner's references and stays a click.
    adjust_button_->setAutoDefault(false);
    close_button_->setDefault(true);

    setWindowTitle(vclLangText(kSection, "title"));
    close_button_->setText(ButtonText("close"));
    adjust_button_->setText(vclLangText(kSection, "adjust_button_"));
    for (int c = 1; c <= 6; ++c) SetCell(value_grid_, 0, c, QString("LED %1").arg(c));
    SetCell(ref_grid_, 0, 1, "LED 0");
    SetCell(ref_grid_, 0, 2, "LED 7");
    for (int r = 1; r <= kItems; ++r) {
        // Text ids count from 0 while row 0 holds the headings, so row 1 takes "value_item_0" and
        // row 6 "value_item_5".
        SetCell(value_grid_, r, 0, vclLangText(kSection, "value_item_" + std::to_string(r - 1)));
        SetCell(ref_grid_, r, 0, vclLangText(kSection, "ref_item_" + std::to_string(r - 1)));
    }
    value_label_->setText(vclLangText(kSection, "value_label_"));
    ref_label_->setText(vclLangText(kSection, "ref_label_"));
    // The default hint; the checks below replace it when no calibration can start.
    ShowMessage("message_adjust_hint", palette().color(QPalette::WindowText));
    password_label_->setText(vclLangText(kSection, "password_label"));

    const bool mayAdjust = MayAdjust();
    EnableControls();
    // The grids stay empty until a calibration; where none can start, the message says why.
    if (!mayAdjust)
        ShowMessage("message_no_right", palette().color(QPalette::WindowText));
    else if (!IsMaker() && !CalibrationPasswordSetUp())
        ShowMessage("message_no_password", palette().color(QPalette::WindowText));

    connect(adjust_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { adjust_button_Click(); }); });
    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
}

TVQ4WindowSupervisionDialog::~TVQ4WindowSupervisionDialog() = default;

void TVQ4WindowSupervisionDialog::close_button_Click() {
    reject();
}

// A QLabel draws its text in the WindowText colour of its own palette, so the colour is set on a
// copy of that palette and stays until the next message.
void TVQ4WindowSupervisionDialog::ShowMessage(const char* id, const QColor& color) {
    message_label_->setText(vclLangText(kSection, id));
    QPalette p = message_label_->palette();
    p.setColor(QPalette::WindowText, color);
    message_label_->setPalette(p);
}

// A failed query is reported and counts as no right, so the button stays off instead of the error
// leaving the window.
bool TVQ4WindowSupervisionDialog::MayAdjust() {
    try {
        return AthInterface::IsActionAllowed("INIT_WINDOW_MONITORING");
    } catch (...) {
        reportCaughtException(kSource, __LINE__);
        return false;
    }
}

bool TVQ4WindowSupervisionDialog::IsMaker() {
    try {
        return AthInterface::GetCurrentLevel() >= kMakerLevel;
    } catch (...) {
        reportCaughtException(kSource, __LINE__);
        return false;
    }
}

// An unreadable secrets file counts the same as one without a calibration password, and no report
// is made.
bool TVQ4WindowSupervisionDialog::CalibrationPasswordSetUp() {
    try {
        return !AthMakerSecrets::Read(secretsPath()).WindowCalibrationHash().empty();
    } catch (...) {
        return false;
    }
}

void TVQ4WindowSupervisionDialog::EnableControls() {
    const bool mayAdjust = MayAdjust();
    const bool maker = IsMaker();
    // Below the maker's levels a calibration needs this PC's calibration password: without one
    // there is nothing to type and nothing to start.
    const bool passwordAsked = mayAdjust && !maker && CalibrationPasswordSetUp();
    adjust_button_->setEnabled(mayAdjust && (maker || passwordAsked));
    password_label_->setEnabled(passwordAsked);
    password_edit_->setEnabled(passwordAsked);
}

bool TVQ4WindowSupervisionDialog::PasswordAccepted() {
    // Works on a separate byte string, so that it can be converted in place and wiped afterwards.
    std::string typed = vclToCp1252(password_edit_->text());
    bool accepted = false;
    try {
        const std::string hash = AthMakerSecrets::Read(secretsPath()).WindowCalibrationHash();
        // The typed text is compared in upper case, so "abc" and "ABC" are the same password; the
        // stored hash has to come from the upper-case form.
        mscToUpper(typed);
        accepted = !typed.empty() && !hash.empty() && AthSecret::Verify(typed, hash);
    } catch (...) {
        accepted = false;
    }
    // Stands after the catch so that the typed bytes are wiped on the failure path as well.
    AthSecret::Wipe(typed);
    return accepted;
}

void TVQ4WindowSupervisionDialog::adjust_button_Click() {
    // The level may have fallen since the window opened.
    if (!MayAdjust()) {
        EnableControls();
        ShowMessage("message_no_right", QColor(255, 0, 0));
        return;
    }
    // For a maker the password is not looked at, because || stops at the first true operand.
    const bool accepted = IsMaker() || PasswordAccepted();
    // Used once, whether it passed or not.
    vclWipePasswordEdit(password_edit_);
    // A wrong password leaves the controls as they were, so the user can type again at once; only
    // the field has been emptied.
    if (!accepted) {
        SystemDialogs::MessageRequest box;
        box.caption = vclToCp1252(vclLangText(kSection, "title"));
        box.text = vclToCp1252(vclLangText(kSection, "msg_invalid_password"));
        box.icon = SystemDialogs::Icon::Error;
        box.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(box);
        return;
    }
    // Off while the calibration runs, so that a click meanwhile starts no second one.
    adjust_button_->setEnabled(false);
    password_label_->setEnabled(false);
    password_edit_->setEnabled(false);
    ShowMessage("message_adjust_begin", QColor(255, 0, 0));
    // The calibration holds this thread until the scanner answers: show the hint first.
    message_label_->repaint();
    try {
        auto user = MscSingleInstance<DgnManager>::GetUser();
        const DgnManager::Bytes answer = user.Get()->WriteValue(kAdjustWindowsSupervision, "", 0);
        // ShowValues indexes the answer without checks, so a wrong length must be stopped here.
        // The exception goes to the catch below and ends as the error message.
        if (answer.size() != kAnswerSize) throw std::runtime_error("invalid size");
        ShowValues(answer);
        ShowMessage("message_adjust_end", QColor(0, 128, 0));
    } catch (...) {
        reportCaughtException(kSource, __LINE__);
        ShowMessage("message_error", QColor(255, 0, 0));
    }
    // Clicks that waited while the scanner worked reach the button while it is still off.
    QCoreApplication::processEvents();
    // Asks for the rights again instead of simply switching the controls back on, so a level that
    // fell during the calibration leaves the button off.
    EnableControls();
}

void TVQ4WindowSupervisionDialog::ShowValues(const std::vector<uint8_t>& answer) {
    for (int i = 0; i < kItems; ++i)
        for (int j = 0; j < 8; ++j) {
            // Items follow each other in blocks of 16 bytes. Item 2, LED 3 starts at 16 * 2 + 2 *
            // 3 = 38 and goes to row 3, column 3 of the value grid.
            const size_t at = size_t(16 * i + 2 * j);
            // The low byte comes first, and << binds tighter than |: the bytes 0x34, 0x12 give
            // 0x1234, shown as 4660.
            const QString value =
                QString::number(unsigned(answer[at]) | unsigned(answer[at + 1]) << 8);
            // LEDs 0 and 7 go to columns 1 and 2 of the reference grid; for LEDs 1 to 6 the LED
            // number is also the column in the value grid.
            if (j == 0)
                SetCell(ref_grid_, i + 1, 1, value);
            else if (j == 7)
                SetCell(ref_grid_, i + 1, 2, value);
            else
                SetCell(value_grid_, i + 1, j, value);
        }
}
