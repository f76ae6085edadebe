/*
 * Lists the configuration values held for one echo kind, as name and readable value, and records
 * in accepted_ whether the user confirmed them. The constructor builds the widgets, asks the
 * status model for the field couples and dust options, and only then fills the list, because those
 * answers decide which rows appear. FillList() picks the parameters from the layout,
 * AddParameterRow() reads each value, and FormatValue() with its helpers turns it into the shown
 * text. The list is filled once, so a later change in the configuration manager does not reach an
 * existing dialog.
 */
#include "dialogs/vclvq4echodialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/vcltext.h"
#include "foundation/lang_reader.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "VQ4_ECHO_DIALOG";
constexpr int kIconCount = 10;

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because std::toupper() is undefined for negative values,
    // which letters above 127 can have in a plain char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The decimal number at the start of a text after blanks; 0 when it does not start with one.
uint32_t LeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Capping after each digit keeps the next multiplication far inside 64 bits, so a long row
        // of digits ends at 4294967295 instead of wrapping.
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// Six significant digits, trailing zeros dropped, an exponent for very small or large values.
std::string Number(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}

// A unit text " x 40 ms": a marker character, the factor and the unit word.
struct Scale {
    double factor = 0.0;
    std::string unit;
};
Scale ReadScale(const std::string& unitText) {
    Scale scale;
    std::istringstream in(unitText);
    char marker = 0;
    // The first non-blank character is dropped as the marker, so the factor must not come first in
    // the text. An empty or blank text leaves factor 0 and no unit.
    if (!(in >> marker)) return scale;
    if (!(in >> scale.factor)) {
        // A text without a number after the marker counts as having no scale; the unit word is
        // then not read either.
        scale.factor = 0.0;
        return scale;
    }
    in >> scale.unit;
    return scale;
}

std::string Lang(const char* section, const std::string& id) {
    return LangReader::GetText(section, id);
}

// A white sheet with a dark-red marking, one per type code of the layout.
QIcon TypeIcon(int type) {
    static const char* const kMarks[kIconCount] = {"",  "ab", "16", "32", "1",
                                                   "8", "?",  "{}", "16", ""};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    p.setPen(QColor(0x80, 0x00, 0x00));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    // The index is not checked here: AddParameterRow() asks for an icon only for type codes below
    // kIconCount.
    p.drawText(QRect(2, 0, 12, 16), Qt::AlignCenter, kMarks[type]);
    return QIcon(pm);
}
}  // namespace

// The manager must not be null, since FillList() uses it without a test. The section names the
// layout structure whose members fill the first rows.
TVQ4EchoDialog::TVQ4EchoDialog(QWidget* owner, VqCfgVq4ConfigManager* manager, uint8_t echoKind,
                               const std::string& section)
    : VclDialogBase(
          owner, "src\\vclvq4echodialog.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      config_manager_(manager),
      manager_use_(std::make_unique<MscSingleInstance<VqCfgConfigManager>::User>(manager)),
      echo_kind_(echoKind),
      section_(section) {
    setObjectName("VQ4EchoDialog");
    resize(778, 558);
    setMinimumSize(500, 450);

    parameter_panel_ = new QFrame(this);
    parameter_panel_->setObjectName("parameter_panel_");
    parameter_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    parameter_panel_->setFixedHeight(31);
    parameter_label_ = new QLabel(parameter_panel_);
    parameter_label_->setObjectName("parameter_label_");
    parameter_label_->setAlignment(Qt::AlignCenter);
    QFont big = parameter_label_->font();
    big.setPixelSize(15);
    parameter_label_->setFont(big);
    auto* panelLayout = new QHBoxLayout(parameter_panel_);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(parameter_label_);

    parameter_list_ = new QTreeWidget(this);
    parameter_list_->setObjectName("parameter_list_");
    parameter_list_->setColumnCount(2);
    parameter_list_->setRootIsDecorated(false);
    parameter_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameter_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parameter_list_->header()->setSectionResizeMode(QHeaderView::Stretch);
    parameter_list_->setIconSize(QSize(16, 16));

    accept_button_ = new QPushButton(this);
    accept_button_->setObjectName("accept_button_");
    accept_button_->setFixedSize(109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setFixedSize(109, 28);
    // Enter while reading the list must not accept what the scanner holds: only a click or
    // the space bar on a button answers.
    for (QPushButton* b : {accept_button_, cancel_button_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(big);
    }
    hint_text_ = new QLabel(this);
    hint_text_->setObjectName("hint_text_");
    hint_text_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    hint_text_->setStyleSheet("background-color: yellow; color: black;");
    hint_text_->hide();
    // The window shows no hover hints; the timer only keeps the hint hidden.
    hint_timer_ = new QTimer(this);
    hint_timer_->setObjectName("hint_timer_");
    hint_timer_->setInterval(1000);
    connect(hint_timer_, &QTimer::timeout, hint_text_, &QWidget::hide);
    hint_timer_->start();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accept_button_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->addWidget(parameter_panel_);
    layout->addWidget(parameter_list_, 1);
    layout->addLayout(buttons);

    try {
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* model = dynamic_cast<StsVQInfo*>(base.Get())) {
            // All three answers go into locals first, so an exception halfway leaves the members
            // at their initial values instead of a mixture.
            const int couples = model->GetNrOfProtectedAreaCouples();
            const bool fts = model->IsDustFtsSpeedAvailable();
            const bool rod = model->IsDustRodObjectAvailable();
            couples_ = couples;
            dust_fts_available_ = fts ? 1 : 0;
            dust_rod_available_ = rod ? 1 : 0;
        }
    } catch (...) {
    }

    SetTexts();
    FillList();

    connect(accept_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { accept_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TVQ4EchoDialog::~TVQ4EchoDialog() = default;

void TVQ4EchoDialog::SetTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    parameter_list_->setHeaderLabels(
        {vclLangText(kSection, "list_headline_1"), vclLangText(kSection, "list_headline_2")});
    accept_button_->setText(ButtonText("accept"));
    cancel_button_->setText(ButtonText("cancel"));
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored, and leaves the answer as it is.
void TVQ4EchoDialog::showEvent(QShowEvent* event) {
    // Each showing starts refused: only the accept button confirms.
    if (!event->spontaneous()) accepted_ = 0;
    VclDialogBase::showEvent(event);
}

void TVQ4EchoDialog::accept_button_Click() {
    // Set before accept(), which ends the dialog and emits its signals, so that whoever reacts to
    // them already finds the answer.
    accepted_ = 1;
    accept();
}

void TVQ4EchoDialog::cancel_button_Click() {
    accepted_ = 0;
    reject();
}

void TVQ4EchoDialog::FillList() {
    // Stays 0 when the parameter is missing or reading it throws; the special cases for
    // applications 2 and 13 then do not apply.
    uint16_t application = 0;
    try {
        std::string text;
        if (config_manager_->GetParameter("sk-data.application", text, echo_kind_))
            application = static_cast<uint16_t>(LeadingNumber(text));
    } catch (...) {
    }

    const VqCfgConfigLayout& layout = config_manager_->GetLayout();
    if (const Parameter* section = layout.FindParameter(section_)) {
        parameter_label_->setText(vclFromCp1252(section->GetLabel()));
        // A section that is no structure ends the whole filling, including the switching rows
        // further down. A section not found in the layout skips only this block.
        if (section->GetType() != VqCfgConfigLayout::STRUCTURE) return;
        for (const Parameter* member : section->GetMembers()) {
            const std::string path = member->GetPathName();
            // The FTS speed row needs both the reported dust option and application 2, while the
            // two rod rows below depend on their option alone.
            if (path == "SK-DATA.DUST_VQ4_FTS_SPEED" && !(dust_fts_available_ && application == 2))
                continue;
            if ((path == "SK-DATA.DUST_ROD_OBJECT_SIZE" ||
                 path == "SK-DATA.DUST_ROD_OBJECT_SPEED") &&
                !dust_rod_available_)
                continue;
            AddParameterRow(*member, "", 0);
        }
    }

    // AddParameterRow() skips structures, so members of a nested one get rows only when they are
    // listed themselves, as here for application 13.
    if (application == 13) {
        const Parameter* vehicle = layout.FindParameter(section_ + ".M");
        if (vehicle && vehicle->GetType() == VqCfgConfigLayout::STRUCTURE)
            for (const Parameter* member : vehicle->GetMembers()) AddParameterRow(*member, "", 0);
    }

    const std::string couple = LangReader::GetText("OPERATION_MODE", "fp");
    for (int k = 0; k < couples_; ++k) {
        // Couples 0, 1 and 2 ask for fields 0, 2 and 4, so the switching word of a couple is taken
        // from its even field.
        const auto field = static_cast<uint16_t>(2 * k);
        const Parameter* switching =
            layout.FindParameter(config_manager_->CalcSFName(field, true) + ".switch_definition");
        // A couple whose switching word is not in the layout gets no row, but the couples after it
        // are still tried.
        if (!switching) continue;
        AddParameterRow(
            *switching,
            " " + couple + " " + std::to_string(config_manager_->CalcSFNumber(field) + 1), k);
    }
}

void TVQ4EchoDialog::AddParameterRow(const Parameter& parameter, const std::string& suffix,
                                     int couple) {
    if (parameter.GetType() == VqCfgConfigLayout::STRUCTURE || parameter.IsExcludedFromEcho())
        return;
    // Created with the list as its parent, the item is appended to it and owned by it, so no
    // separate add call or delete is needed.
    auto* item = new QTreeWidgetItem(parameter_list_);
    const uint32_t type = parameter.GetType();
    if (type < kIconCount) item->setIcon(0, TypeIcon(static_cast<int>(type)));
    item->setData(0, Qt::UserRole, static_cast<int>(type));
    item->setText(0, vclFromCp1252(parameter.GetLabel() + suffix));

    std::string value;
    if (!config_manager_->GetParameter(parameter.GetFullName(), value, echo_kind_)) {
        item->setText(1, "???");
        return;
    }
    // Text fields are padded with zeros; the text ends at the first.
    if (type == VqCfgConfigLayout::STRING) value = value.substr(0, value.find('\0'));
    const std::string path = parameter.GetPathName();
    std::string shown = value;
    std::string unit;
    if (type == VqCfgConfigLayout::WORD_SELECTION) {
        // This mark remains, with an empty unit, when no option fits. Otherwise the option whose
        // count equals the value supplies both texts: value "2" takes label and description from
        // the option with count 2.
        shown = "???";
        for (const Parameter* option : parameter.GetMembers()) {
            if (std::to_string(option->GetCount()) == value) {
                shown = option->GetLabel();
                unit = option->GetDescription();
                break;
            }
        }
    } else {
        // The leading blank separates value and unit when FormatValue() joins them; ReadScale()
        // skips it.
        unit = " " + LangReader::GetDescription("CONFIGURATION", path);
    }
    // The text is put together in the Windows-1252 bytes of the layout and language texts and
    // converted once, here at the end.
    item->setText(1, vclFromCp1252(FormatValue(path, shown, couple, parameter, unit)));
}

std::string TVQ4EchoDialog::FormatValue(const std::string& pathName, const std::string& value,
                                        int couple, const Parameter& parameter,
                                        const std::string& unit) const {
    const std::string path = Upper(pathName);
    const std::string field0 = Upper(config_manager_->CalcSFName(0, false));
    const std::string field1 = Upper(config_manager_->CalcSFName(1, false));

    if (path == "SK-DATA.APPLICATION")
        return value + "  / " + Lang("CONFIGURATION", "sk-data.resolution") + ": " + unit;
    // Only this case uses the couple number; rows that do not belong to a couple pass 0, which has
    // no effect on them.
    if (path == field0 + ".SWITCH_DEFINITION") return SwitchingText(value, couple);
    // Must come before the scaled form below, which would show 255 as a multiple of the unit
    // instead of the manual setting.
    if (path == "SK-DATA.PSF_WA_TIME" && static_cast<uint16_t>(LeadingNumber(value)) == 255)
        return Lang("VQ4_APPLICATION_DIALOG", "wa_manual");
    if (path == "SK-DATA.PSF_WA_TIME" || path == "SK-DATA.PSF_MIN_VIOLATIONS" ||
        path == "SK-DATA.OSF_MIN_VIOLATIONS" || path == "NSK-DATA.OUTPUT_RESOLUTION") {
        // Value "5" with the unit text " x 40 ms" becomes "5 x 40 ms (200 ms)": the raw setting
        // first, then the product.
        const Scale scale = ReadScale(unit);
        return value + unit + " (" + Number(LeadingNumber(value) * scale.factor) + " " +
               scale.unit + ")";
    }
    if (path == "SK-DATA.MEASURE_START" || path == "SK-DATA.MEASURE_STOP") {
        const Scale scale = ReadScale(unit);
        // With a factor of 0.36, value 500 gives 180 - 5.04 = 174.96. Value 14 gives 5.04 - 5.04,
        // which may miss zero by a rounding error.
        double angle = LeadingNumber(value) * scale.factor - 5.04;
        // The first angle step sits at -5.04 degrees; floating noise must not show as 1e-15.
        if (std::fabs(angle) < 0.00001) angle = 0.0;
        return value + "  (" + Number(angle) + " " + scale.unit + ")";
    }
    if (path == "SK-DATA.DATE" || path == field0 + ".DATE" || path == field1 + ".DATE")
        return DateText(parameter, value);
    return value + unit;
}

std::string TVQ4EchoDialog::DateText(const Parameter& parameter, const std::string& value) const {
    std::string timeName = parameter.GetFullName();
    // The search runs on an uppercase copy so that any spelling is found; Upper() keeps the
    // length, so the position also fits the original. "SK-DATA.DATE" leads to "SK-DATA.TIME".
    const size_t at = Upper(timeName).find("DATE");
    if (at != std::string::npos) timeName.replace(at, 4, "TIME");
    // A layout without the time word shows no date rather than failing the whole echo.
    if (!config_manager_->GetLayout().FindParameter(timeName)) return {};
    std::string time;
    if (!config_manager_->GetParameter(timeName, time, echo_kind_)) return {};
    return VqCfgVq4ConfigManager::CreateDateString(value, time);
}

// Reads the even bits of the word, one for each couple. Value 21 has bits 0, 2 and 4 set: for
// couple 0 of three, bit 0 gives the start label and the other two give the targets "2, 3".
std::string TVQ4EchoDialog::SwitchingText(const std::string& value, int couple) const {
    const auto word = static_cast<uint16_t>(LeadingNumber(value));
    std::string text;
    // Bit 2 * couple must lie inside the 16-bit word, which has room for eight couples; a row for
    // a higher couple never shows the start label.
    const bool start = couple >= 0 && couple < 8 && (word & (1u << (2 * couple))) != 0;
    if (start) text = Lang(kSection, "start_label");
    // A seven-couple scanner can name couple 8 in its words.
    const int n = couples_ == 7 ? 8 : couples_;
    std::string targets;
    for (int i = 0; i < n && i < 8; ++i) {
        // The couple's own bit means start and was handled above, so it is not repeated among the
        // targets.
        if (i == couple || (word & (1u << (2 * i))) == 0) continue;
        if (!targets.empty()) targets += ", ";
        targets += std::to_string(i + 1);
    }
    if (!targets.empty()) {
        if (start) text += " - ";
        text += Lang(kSection, "switch_label") + ": " + targets;
    }
    // Empty when the word has neither the start bit nor a target bit within the range looked at.
    return text;
}
