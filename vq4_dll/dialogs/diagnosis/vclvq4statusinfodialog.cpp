/*
 * Collects the scanner's status and configuration as title and value rows and shows them in a
 * window that can also print them or save them as text. VqStatusInfoList does all the reading and
 * keeps the rows as cp1252 strings; TVQ4StatusInfoDialog only works on the finished rows. Through
 * the registered hook, MakeStatusInfoWindow() reads the list on the caller's thread, and
 * StatusInfoWindow then moves it to the GUI thread, where the window is built, shown and deleted.
 * A failed read reports itself in a message box, and without rows no window is made on that path.
 */
#include "dialogs/diagnosis/vclvq4statusinfodialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_window_hooks.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vcltext.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {

const char* const kSection = "VQStatusInfoDialog";
const char* const kSource = "src\\vclvq4statusinfodialog.cpp";
// The setting that keeps the folder last chosen for saving, read before the file dialog and stored
// after it.
const char* const kPathSetting = "last_diagnosis_path";

// The platform's style paints the thumb lighter than its groove, and operators read the darker
// rest of the groove as the thumb, the wrong way round: this list's thumb is painted dark on the
// light groove, in the style's own place and length.
class DarkThumbStyle : public QProxyStyle {
  public:
    // Lets the platform's style draw the whole control first and then paints over its thumb.
    // Controls other than scroll bars are left at that.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar) return;
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        // Without a thumb there is nothing to cover.
        if (thumb.isEmpty()) return;
        // Both tests are needed: State_Sunken alone is also set while an arrow button is held
        // down, and the active part alone does not tell whether the mouse is pressed.
        const bool pressed = (option->activeSubControls & SC_ScrollBarSlider) != 0 &&
                             (option->state & State_Sunken) != 0;
        // The painter belongs to the caller, who may go on drawing with it, so its pen, brush and
        // hints are put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(80, 80, 80));
        painter->setBrush(pressed ? QColor(96, 96, 96) : QColor(128, 128, 128));
        // The half pixels put the one pixel wide outline on pixel centres, which keeps it sharp. A
        // thumb of 17 by 60 is painted 12 by 59, a little narrower than its groove.
        painter->drawRoundedRect(QRectF(thumb).adjusted(2.5, 0.5, -2.5, -0.5), 3, 3);
        painter->restore();
    }
};

// A box of the window's failures: the fixed text under the caption of the diagnosis error.
void ShowFailure(const std::string& text, SystemDialogs::Icon icon,
                 SystemDialogs::Modality modality) {
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, "msg-diagnosis-error");
    box.text = text;
    box.icon = icon;
    box.modality = modality;
    SystemDialogs::ShowMessage(box);
}

// The window of stsShowStatusInfoDialog: the list is read on the caller's thread, the window
// lives on the GUI thread.
class StatusInfoWindow : public DgnWindowHooks::StatusInfoDialog {
  public:
    // Invoke() returns the new window, so it has finished by then and the reference to the local
    // list stays valid while the list is moved out.
    explicit StatusInfoWindow(VqStatusInfoList list) {
        window_ = VclGuiThread::Invoke(
            [&list] { return new TVQ4StatusInfoDialog(nullptr, std::move(list)); });
    }
    // Widgets must be deleted on the GUI thread. The exception is caught because a destructor must
    // not let one out.
    ~StatusInfoWindow() override {
        TVQ4StatusInfoDialog* window = window_;
        try {
            VclGuiThread::Invoke([window] { delete window; });
        } catch (...) {
            // The application is gone, and its windows with it.
        }
    }
    // The class owns window_ through a plain pointer; a copy would delete the window a second
    // time.
    StatusInfoWindow(const StatusInfoWindow&) = delete;
    StatusInfoWindow& operator=(const StatusInfoWindow&) = delete;

    // Returns when the user has closed the window. The window itself lives on until this object is
    // destroyed, so it can be shown again.
    void ShowModal(bool withButtons) override {
        TVQ4StatusInfoDialog* window = window_;
        VclGuiThread::Invoke([window, withButtons] {
            window->SetButtons(withButtons);
            window->exec();
        });
    }

  private:
    TVQ4StatusInfoDialog* window_ = nullptr;
};

// Callers must expect both an exception, when there is no application, and null, when the read
// gave no rows. A configuration that cannot be listed still leaves the status rows, so the window
// opens in that case.
std::unique_ptr<DgnWindowHooks::StatusInfoDialog> MakeStatusInfoWindow(const std::string& section) {
    VclGuiServices::Install();
    // Nothing to show it on: the scanner is not read for nothing.
    if (!VclGuiThread::HasApplication()) throw VclGuiThread::EX_NoApplication();
    VqStatusInfoList list(section);
    list.FillList();
    // A read that failed has said so; a window with nothing in it would tell no more.
    if (list.Rows().empty()) return nullptr;
    return std::make_unique<StatusInfoWindow>(std::move(list));
}

// The status interface opens this window through its hook once the window layer is loaded.
const bool g_registered = (DgnWindowHooks::SetStatusInfoDialogFactory(MakeStatusInfoWindow), true);

}  // namespace

// ---- the list ---------------------------------------------------------------------------------

VqStatusInfoList::VqStatusInfoList(std::string section) : section_(std::move(section)) {
    (void)g_registered;
}

// Starts from an empty list, so it can be called again. A failure of the status part ends the
// read; a failure of the configuration part keeps the rows collected so far.
void VqStatusInfoList::FillList() {
    rows_.clear();
    close_requested_ = false;
    // FillStatusRows() makes five of these steps and the configuration one; Finish() then closes
    // the progress.
    MscProgress::Start(7);
    MscProgress::SetPosition(0);
    try {
        FillStatusRows();
    } catch (...) {
        // Ended by the program's end: no window, no message about a read that did not finish.
        if (MscCallWaits::Ended()) throw;
        // Recorded before the box is shown, and the configuration is not tried after this.
        reportCaughtException(kSource, __LINE__);
        ShowMessage("msg-diagnosis-error");
        return;
    }
    try {
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        // A manager of another type gives null and is treated like invalid data.
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        if (manager && manager->IsDataValid()) {
            FillConfigurationRows(*manager);
            MscProgress::Advance(1);
            MscProgress::Finish();
            // Leaves before the message below, which is therefore reached only with a missing or
            // invalid configuration or after an exception.
            return;
        }
    } catch (...) {
        // Shown as a configuration that cannot be listed, below.
        reportCaughtException(kSource, __LINE__);
    }
    ShowMessage("msg-config-not-valid");
}

// Reads everything before it adds the first row: if a read throws, rows_ is still empty, and
// MakeStatusInfoWindow() opens no window over a partial status.
void VqStatusInfoList::FillStatusRows() {
    std::string name, description, serial, software;
    {
        // The block gives the manager back before the parts below take other instances.
        auto user = MscSingleInstance<DgnManager>::GetUser();
        DgnManager& manager = *user.Get();
        name = VclDiagnosisReport::ScannerText(manager.ReadValue(1, 0));
        MscProgress::Advance(1);
        description = VclDiagnosisReport::ScannerText(manager.ReadValue(2, 0));
        MscProgress::Advance(1);
        serial = VclDiagnosisReport::ScannerText(manager.ReadValue(3, 0));
        MscProgress::Advance(1);
        software = VclDiagnosisReport::ScannerText(manager.ReadValue(16, 0));
    }

    bool demo = false;
    // All bits set stands for no known feature, the same value that an unusable answer leaves in
    // word below.
    int32_t feature = -1;
    try {
        // Without a status object the feature part is simply skipped, without an exception.
        if (MscSingleInstance<StsInfoBase>::Exists()) {
            auto base = MscSingleInstance<StsInfoBase>::GetUser();
            if (auto* status = dynamic_cast<StsVQInfo*>(base.Get())) {
                status->MemorizeFwVersion(software);
                // The feature word is read from the scanner only if the status object accepts
                // value 41.
                if (status->IsValidDiagnosticsValue(41)) {
                    // An answer that is no feature word leaves every bit set: no feature known.
                    int word = -1;
                    MscSingleInstance<DgnVQ4Diagnosis>::GetUser()->ReadAdditionalFeature(word);
                    status->SetAdditionalFeature(word);
                } else {
                    status->ResetAdditionalFeature();
                }
                feature = status->GetAdditionalFeature();
                demo = status->IsFeatureAvailable(30);
            }
        }
    } catch (...) {
        // feature may already be set when something throws; with demo false its row is left out. A
        // failure here costs only that row, not the list.
        demo = false;
    }
    MscProgress::Advance(1);

    // Not guarded like the feature part: a failure here goes up to FillList() and ends the read.
    DgnVQ4Diagnosis::DustToleranceZones zones;
    MscSingleInstance<DgnVQ4Diagnosis>::GetUser()->ReadDustToleranceZones(zones);
    const std::string dust = DgnValueFormats::DustZoneList(zones, true);
    MscProgress::Advance(1);

    if (demo) {
        // Room enough: "0x", eight digits and the closing zero take 11 characters. The cast prints
        // the bits without a sign, so 18 gives 0x00000012 and -1 gives 0xFFFFFFFF.
        char word[16];
        std::snprintf(word, sizeof word, "0x%08X", static_cast<uint32_t>(feature));
        AddTitleValueRow(kFeatureTitle, word);
    }
    AddTitleValueRow(LangReader::GetText("DIAGNOSIS", "systemName"), name);
    AddTitleValueRow(LangReader::GetText("DIAGNOSIS", "systemDescription"), description);
    AddTitleValueRow(LangReader::GetText("DIAGNOSIS", "serialNumber"), serial);
    AddTitleValueRow(LangReader::GetText("DIAGNOSIS", "softwareVersion"), software);
    AddTitleValueRow(LangReader::GetText("DIAGNOSIS", "dustToleranceZone"), dust);
}

// Adds the rows in blocks, each set off by an empty row: the section's own rows, the switching
// rows, the dates and the output resolution.
void VqStatusInfoList::FillConfigurationRows(VqCfgVq4ConfigManager& manager) {
    // Fills the three members through references. It must come first, because the rows object
    // below is built from them.
    VclVq4ConfigRows::AskStatusModel(couples_, dust_fts_available_, dust_rod_available_);
    AddEmptyRow();
    const VclVq4ConfigRows rows(manager, VqCfgConfigManager::ActualDataId(), kSection, couples_,
                                dust_fts_available_ != 0, dust_rod_available_ != 0);
    // rows chooses the parameters and their order, and this callback puts each one into the list.
    // It refers to rows, so it must not outlive this method.
    const auto add = [this, &rows](const Parameter& parameter, const std::string& suffix,
                                   int couple) {
        AddParameterRow(rows, parameter, suffix, couple);
    };
    // A false result ends the list here, without the switching rows, the dates and the resolution.
    if (!rows.AddSectionRows(section_, rows.ReadApplication(), add)) return;

    AddEmptyRow();
    rows.AddSwitchingRows(add);

    AddEmptyRow();
    const VqCfgConfigLayout& layout = manager.GetLayout();
    const std::string kinds[2] = {LangReader::GetText("OPERATION_MODE", "psf"),
                                  LangReader::GetText("OPERATION_MODE", "osf")};
    for (int k = 0; k < couples_; ++k) {
        for (int j = 0; j < 2; ++j) {
            // Each couple has two consecutive fields: couple 0 has fields 0 and 1, couple 1 has 2
            // and 3. j also picks the matching word from kinds.
            const auto field = static_cast<uint16_t>(2 * k + j);
            // A configuration without this parameter gets no row for it, and the loop goes on with
            // the next field.
            const Parameter* date = layout.FindParameter(manager.CalcSFName(field, true) + ".date");
            if (!date) continue;
            AddParameterRow(rows, *date,
                            " " + kinds[j] + " " + std::to_string(manager.CalcSFNumber(field) + 1),
                            k);
        }
    }

    AddEmptyRow();
    // Optional as well: a layout without this parameter ends the list after the empty row.
    if (const Parameter* resolution = layout.FindParameter("NSK-DATA.OUTPUT_RESOLUTION"))
        AddParameterRow(rows, *resolution, "", 0);
}

// Filters what the configuration rows offer. A structure only groups other parameters and has no
// value of its own to show.
void VqStatusInfoList::AddParameterRow(const VclVq4ConfigRows& rows, const Parameter& parameter,
                                       const std::string& suffix, int couple) {
    if (parameter.GetType() == VqCfgConfigLayout::STRUCTURE) return;
    // Left out only when neither the report nor the echo shows it.
    if (parameter.IsExcludedFromReport() && parameter.IsExcludedFromEcho()) return;
    AddTitleValueRow(parameter.GetLabel() + suffix, rows.ValueText(parameter, couple));
}

void VqStatusInfoList::AddTitleValueRow(const std::string& title, const std::string& value) {
    rows_.push_back(Row{title, value});
}

// A row with an empty title and no value at all, which is not the same as an empty value:
// ShowList() leaves its second column unset.
void VqStatusInfoList::AddEmptyRow() {
    rows_.push_back(Row{});
}

// Sets the flag before the box opens, so it holds even if showing the box fails. The box is system
// modal and has no owner, since the list may be read before there is a window.
void VqStatusInfoList::ShowMessage(const char* id) {
    close_requested_ = true;
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, id);
    box.text = LangReader::GetText(kSection, id);
    box.icon = SystemDialogs::Icon::Information;
    box.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(box);
}

// ---- the window -------------------------------------------------------------------------------

TVQ4StatusInfoDialog::TVQ4StatusInfoDialog(QWidget* owner, const std::string& section)
    : TVQ4StatusInfoDialog(owner, VqStatusInfoList(section)) {
    // The other constructor has already built the window and shown an empty list; the rows are
    // read only now, on the calling thread, and shown by the second call.
    info_.FillList();
    ShowList();
}

TVQ4StatusInfoDialog::TVQ4StatusInfoDialog(QWidget* owner, VqStatusInfoList list)
    : VclDialogBase(owner, kSource,
                    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                        Qt::WindowStaysOnTopHint),
      info_(std::move(list)) {
    // Must come first: the two calls below use the widgets it creates.
    Build();
    SetTexts();
    ShowList();
}

TVQ4StatusInfoDialog::~TVQ4StatusInfoDialog() = default;

// Creates the widgets as children of the window, which frees them; the pointers kept in the
// members own nothing.
void TVQ4StatusInfoDialog::Build() {
    setObjectName("VQStatusInfoDialog");
    resize(786, 585);
    setMinimumSize(640, 480);

    list_ = new QTreeWidget(this);
    list_->setObjectName("list_");
    list_->setColumnCount(2);
    list_->setRootIsDecorated(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last column keeps the width of its text, so a long value brings up the horizontal scroll
    // bar instead of being cut off.
    list_->header()->setStretchLastSection(false);
    // By pixel: the thumb's place and length show exactly the part of the list in view.
    list_->setUniformRowHeights(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (QScrollBar* bar : {list_->verticalScrollBar(), list_->horizontalScrollBar()}) {
        // setStyle() does not take ownership, so each bar gets a style of its own and, as its
        // parent, frees it.
        auto* thumbStyle = new DarkThumbStyle;
        thumbStyle->setParent(bar);
        bar->setStyle(thumbStyle);
    }
    ScrollByKeys();

    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setFixedSize(129, 28);
        // Return presses the default button (close) only, whatever has the focus.
        b->setAutoDefault(false);
        return b;
    };
    close_button_ = button("close_button_");
    print_button_ = button("print_button_");
    save_button_ = button("save_button_");
    // The list only shows: the close button is the first field and the default, Escape
    // closes as well.
    close_button_->setDefault(true);
    close_button_->setFocus(Qt::OtherFocusReason);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(close_button_);
    buttons->addStretch(1);
    buttons->addWidget(print_button_);
    buttons->addWidget(save_button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
    connect(print_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { print_button_Click(); }); });
    connect(save_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { save_button_Click(); }); });
}

// The list takes no focus (Return belongs to the close button): the window's own keys scroll it.
void TVQ4StatusInfoDialog::ScrollByKeys() {
    // Each key is tied to the slider action that a focused scroll bar would perform for it.
    const std::pair<QKeySequence, QAbstractSlider::SliderAction> keys[] = {
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd}};
    QScrollBar* bar = list_->verticalScrollBar();
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // Works whichever button has the focus, as long as this window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        // With the bar as context, the connection ends when the bar is destroyed. The copy of
        // action is needed because a structured binding could not be captured directly before
        // C++20.
        connect(shortcut, &QShortcut::activated, bar,
                [bar, action = action] { bar->triggerAction(action); });
    }
}

void TVQ4StatusInfoDialog::SetTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    list_->setHeaderLabels({vclLangText(kSection, "title"), vclLangText(kSection, "value")});
    close_button_->setText(ButtonText("close"));
    print_button_->setText(ButtonText("print"));
    save_button_->setText(vclLangText("CONFIGURATIONS_DIALOG", "print"));
}

// Rebuilds the list from info_, so it can be called again after another read. Items created with
// the tree as parent are appended to it and owned by it.
void TVQ4StatusInfoDialog::ShowList() {
    list_->clear();
    for (const VqStatusInfoList::Row& row : info_.Rows()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, vclFromCp1252(row.title));
        if (row.value) item->setText(1, vclFromCp1252(*row.value));
    }
}

// Without the two buttons the window stays on top of others; with them it does not. Qt hides a
// visible window when its flags change, so this has to be called before exec(), as
// StatusInfoWindow::ShowModal() does.
void TVQ4StatusInfoDialog::SetButtons(bool withButtons) {
    print_button_->setVisible(withButtons);
    save_button_->setVisible(withButtons);
    setWindowFlag(Qt::WindowStaysOnTopHint, !withButtons);
}

void TVQ4StatusInfoDialog::close_button_Click() {
    accept();
}

// PrintList() reports its own failures and returns false, so the box with "(1)" stands for a
// failure around it: setting up or choosing the printer, or the closing message.
void TVQ4StatusInfoDialog::print_button_Click() {
    try {
        QPrinter printer(QPrinter::HighResolution);
        // A choice that was not confirmed ends the print without a message.
        if (!VclDiagnosisReport::choosePrinter(printer, this)) return;
        if (PrintList(printer)) VclPrintChoice::TellPrinted(printer);
    } catch (...) {
        ShowFailure("Error 'print data' (1)", SystemDialogs::Icon::Information,
                    SystemDialogs::Modality::System);
    }
}

// True only if the whole record was handed to the printer without an exception; the caller
// confirms the print only then. A row without a value is printed with an empty one.
bool TVQ4StatusInfoDialog::PrintList(QPrinter& printer) {
    try {
        std::vector<VclDiagnosisReport::Row> rows;
        for (const VqStatusInfoList::Row& row : info_.Rows())
            rows.push_back({row.title, row.value.value_or(std::string())});
        VclDiagnosisReport::PrintRecord(printer, vclToCp1252(windowTitle()), rows);
        return true;
    } catch (...) {
        ShowFailure("Error 'print data' ", SystemDialogs::Icon::Information,
                    SystemDialogs::Modality::System);
        return false;
    }
}

void TVQ4StatusInfoDialog::save_button_Click() {
    try {
        const std::string file =
            VclDiagnosisReport::AskSaveFile(VclDiagnosisReport::ReadPathSetting(kPathSetting));
        // An empty name means that no file was chosen: nothing is written, and the remembered
        // folder stays.
        if (!file.empty()) {
            // Handles its own failures and returns normally, which is why the folder is stored
            // after a failed write too.
            WriteListToFile(file);
            // Remembered also after a failed write: the operator chose that folder.
            VclDiagnosisReport::StorePathSetting(kPathSetting,
                                                 VclDiagnosisReport::DirectoryOf(file));
        }
    } catch (...) {
        // Reached by a failure of the file dialog or of the path setting. Unlike ShowFailure(), it
        // shows the error icon and keeps the default modality.
        SystemDialogs::MessageRequest box;
        box.caption = LangReader::GetDescription(kSection, "msg-diagnosis-error");
        box.text = "Error 'saving data to file'";
        box.icon = SystemDialogs::Icon::Error;
        SystemDialogs::ShowMessage(box);
    }
}

// Writes one line for each row, with the titles padded to the same width so that the values stand
// in one column. With a longest title of 12, a title of 4 gets 8 blanks and the separator, and its
// value starts after 14 characters.
void TVQ4StatusInfoDialog::WriteListToFile(const std::string& fileName) {
    try {
        size_t longest = 0;
        // cp1252 uses one byte for each character, so size() is the width in characters.
        for (const VqStatusInfoList::Row& row : info_.Rows())
            longest = std::max(longest, row.title.size());
        std::vector<std::string> lines;
        for (const VqStatusInfoList::Row& row : info_.Rows()) {
            std::string line = row.title;
            // Only ever pads: longest is at least the length of each title.
            line.resize(longest, ' ');
            // An empty row gets two blanks, so it does not appear as a lone colon.
            line += row.title.empty() ? "  " : ": ";
            line += row.value.value_or(std::string());
            lines.push_back(std::move(line));
        }
        // A false result is turned into an exception, so both kinds of failure end in the one box
        // below.
        if (!VclDiagnosisReport::WriteLines(fileName, lines))
            throw std::runtime_error("the status information cannot be written: " + fileName);
    } catch (...) {
        // The file name is in the system's local encoding, while the box takes cp1252, so the name
        // goes through QString.
        ShowFailure("Error 'save data into file " +
                        vclToCp1252(QString::fromLocal8Bit(fileName.c_str())) + "'",
                    SystemDialogs::Icon::Information, SystemDialogs::Modality::System);
    }
}
