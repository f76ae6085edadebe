/*
 * Builds the error list window and passes its buttons on to the viewer, which does the scanner,
 * file and printer work. New lines come in two steps: the viewer hands over a batch, and the next
 * timer tick writes it into the pane. The rights are looked up once, while the window is built, to
 * decide which controls can be used; the number field looks its right up again whenever a total is
 * set.
 */
#include "dialogs/diagnosis/vclerrorlistdialog.h"

#include <QHBoxLayout>
#include <QPrinter>
#include <QVBoxLayout>
#include <sstream>

#include "authority/ath_interface.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "ERROR_LIST_DIALOG";

// A lookup that throws counts as a refusal, so a failing rights check disables controls instead of
// enabling them.
bool Allowed(const char* action) {
    try {
        return AthInterface::IsActionAllowed(action);
    } catch (...) {
        return false;
    }
}

// A panel holding a label above its control.
QFrame* LabelledPanel(QWidget* parent, const char* name, QLabel*& label, const char* labelName,
                      QWidget* control) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    label = new QLabel(panel);
    label->setObjectName(labelName);
    label->setWordWrap(true);
    // The callers create the control without a parent; from here on the panel owns it and deletes
    // it with itself.
    control->setParent(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(label);
    layout->addWidget(control);
    return panel;
}
}  // namespace

TErrorListDialog::TErrorListDialog(QWidget* owner, VqDgnErrorListViewer* viewer)
    : VclDialogBase(owner, "src\\vclerrorlistdialog.cpp",
                    Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinMaxButtonsHint),
      viewer_(viewer) {
    setObjectName("ErrorListDialog");
    resize(792, 338);
    setMinimumSize(400, 200);

    error_panel_ = new QFrame(this);
    error_panel_->setObjectName("error_panel_");
    error_list_ = vclErrorTextPane(error_panel_);

    number_edit_ = new QLineEdit;
    number_edit_->setObjectName("number_edit_");
    number_edit_->setReadOnly(true);
    number_panel_ =
        LabelledPanel(this, "number_panel_", number_label_, "number_label_", number_edit_);
    delete_button_ = new QPushButton;
    delete_button_->setObjectName("delete_button_");
    delete_panel_ =
        LabelledPanel(this, "delete_panel_", delete_label_, "delete_label_", delete_button_);

    reload_button_ = vclRowButton(this, "reload_button_");
    close_button_ = vclRowButton(this, "close_button_");
    save_button_ = vclRowButton(this, "save_button_");
    print_button_ = vclRowButton(this, "print_button_");
    // Return closes: the scanner's list is its only record of its faults, and clearing it
    // stays a deliberate click that is asked about.
    delete_button_->setAutoDefault(false);
    // In a Qt dialog a focused button with autoDefault takes Return away from the default button.
    // That is why the delete button has to give it up and naming a default alone is not enough.
    close_button_->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(number_panel_);
    side->addWidget(delete_panel_);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(error_panel_, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(reload_button_);
    bottom->addWidget(save_button_);
    bottom->addWidget(print_button_);
    bottom->addStretch(1);
    bottom->addWidget(close_button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    timer_ = new QTimer(this);
    timer_->setObjectName("timer_");
    // A batch waits about a quarter of a second at most while events are being processed. One
    // handed over before the window is shown waits until its event loop runs.
    timer_->setInterval(250);

    setWindowTitle(vclLangHeadline(kSection));
    close_button_->setText(ButtonText("CLOSE"));
    save_button_->setText(ButtonText("SAVE"));
    print_button_->setText(ButtonText("PRINT"));
    reload_button_->setText(ButtonText("RELOAD"));
    delete_button_->setText(ButtonText("DELETE"));
    delete_label_->setText(vclLangText(kSection, "DELETE"));
    number_label_->setText(vclLangText(kSection, "ERRORNUMBER"));

    // Without the right to clear, the whole delete panel disappears; without the right to load,
    // the reload button and the number stay visible but greyed.
    const bool mayDelete = Allowed("CLEAR_ERRORBUFFER_AT_VQ");
    delete_label_->setEnabled(mayDelete);
    delete_button_->setEnabled(mayDelete);
    delete_panel_->setVisible(mayDelete);
    const bool mayLoad = Allowed("LOAD_ERRORBUFFER_FROM_VQ");
    reload_button_->setEnabled(mayLoad);
    number_edit_->setEnabled(mayLoad);
    number_label_->setEnabled(mayLoad);

    connect(reload_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { reload_button_Click(); }); });
    connect(delete_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { delete_button_Click(); }); });
    connect(save_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { save_button_Click(); }); });
    connect(print_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { print_button_Click(); }); });
    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
    connect(timer_, &QTimer::timeout, this, [this] { Handle([this] { timer_Timer(); }); });
    timer_->start();
}

TErrorListDialog::~TErrorListDialog() = default;

// Leaves a waiting batch alone: lines already handed over still appear at the next tick.
void TErrorListDialog::ClearList() {
    error_list_->clear();
    number_edit_->clear();
}

// Only stores the lines and raises the flag. An empty batch raises it too, which is how the pane
// comes to say that there are no errors. The viewer calls this through VclGuiThread::Invoke, on
// the thread that also runs the timer, so a tick cannot fall between the two assignments.
void TErrorListDialog::SetErrorLines(std::vector<std::string> lines) {
    error_lines_ = std::move(lines);
    lines_ready_ = 1;
}

void TErrorListDialog::SetErrorNumber(uint16_t n) {
    // Without the right the field is blank, as a 0 would read like a reported total.
    number_edit_->setText(Allowed("LOAD_ERRORBUFFER_FROM_VQ") ? QString::number(n) : QString());
}

void TErrorListDialog::timer_Timer() {
    // Ticks without a new batch must leave the pane alone; refilling it four times a second would
    // lose the reader's selection and scroll position.
    if (lines_ready_ == 0) return;
    error_list_->clear();
    for (const std::string& line : error_lines_) error_list_->appendPlainText(vclFromCp1252(line));
    lines_ready_ = 0;
    // Nothing was appended, so a text takes the place of a blank pane that could be taken for a
    // list not yet loaded.
    if (error_list_->document()->isEmpty())
        error_list_->appendPlainText(vclLangText("VQ4_ERROR_MESSAGES", "NO_ERROR"));
}

void TErrorListDialog::reload_button_Click() {
    // The viewer hands the result back through ClearList, SetErrorLines and SetErrorNumber, so
    // nothing is left to do here.
    viewer_->LoadErrorList();
}

void TErrorListDialog::delete_button_Click() {
    SystemDialogs::MessageRequest question;
    question.caption = LangReader::GetDescription(kSection, "ask_delete_list");
    question.text = LangReader::GetText(kSection, "ask_delete_list");
    question.buttons = SystemDialogs::Buttons::YesNo;
    question.icon = SystemDialogs::Icon::Question;
    question.defaultButton = 1;  // No
    // Any answer but Yes leaves the scanner's list as it is.
    if (SystemDialogs::ShowMessage(question) != SystemDialogs::Answer::Yes) return;
    viewer_->DeleteErrorList();
}

void TErrorListDialog::save_button_Click() {
    std::ostringstream last;
    viewer_->GetLastPath(last);
    // When no folder is remembered, GetLastPath writes nothing and the dialog gets an empty one.
    // An empty file name coming back means cancelled, and nothing is written.
    const std::string file = VclDiagnosisReport::AskSaveFile(last.str());
    if (!file.empty()) viewer_->SaveErrorList(file);
}

void TErrorListDialog::print_button_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!VclDiagnosisReport::choosePrinter(printer, this)) return;
    // PrintErrorList has already shown a box when it returns false, so the operator gets either
    // that or the message here, not both.
    if (viewer_->PrintErrorList(printer)) VclPrintChoice::TellPrinted(printer);
}

void TErrorListDialog::close_button_Click() {
    // Ends the exec call in the viewer's ShowDialog. The window itself lives on until the viewer's
    // destructor deletes it, so it can be shown again with its list.
    accept();
}
