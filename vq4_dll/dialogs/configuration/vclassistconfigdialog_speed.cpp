// The assistant's speed table: editing, checking, completing the brake distances and the
// lengths of the protective and warning fields of each speed set.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <functional>
#include <sstream>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "CONFIGURATIONS_DIALOG";

// Speeds take up to five digits, brake distances up to four; the calculated columns none.
class SpeedGridDelegate : public QStyledItemDelegate {
  public:
    // hook sees the editor's events first; true swallows one.
    SpeedGridDelegate(QObject* parent, std::function<bool(QEvent*)> hook)
        : QStyledItemDelegate(parent), hook_(std::move(hook)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        // An empty text passes both patterns, so a cell can be emptied while editing; cellNumber
        // refuses it when the table is read. Five digits allow up to 99999, which cellNumber then
        // holds at 65535.
        const char* pattern = index.column() == 1 ? "\\d{0,5}" : "\\d{0,4}";
        // The editor owns its validator, so both go away together when the cell is closed.
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), editor));
        (void)option;
        return editor;
    }

  protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        // The hook has to come first: the base class handles Tab, Backtab, Enter and Escape itself
        // and would commit or close the editor before the grid's own key rules apply.
        if (hook_(event)) return true;
        return QStyledItemDelegate::eventFilter(editor, event);
    }

  private:
    std::function<bool(QEvent*)> hook_;
};

// A cell as a non-negative whole number; false for anything else. Numbers beyond 16 bits are
// held at 65535, so that the range checks see them as too large rather than wrapped around.
bool cellNumber(const QString& text, uint16_t& value) {
    bool ok = false;
    // Spaces around the number are accepted. "70000" is read as 65535, while "", "12.5" and "-5"
    // are refused and leave value untouched.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0) return false;
    value = static_cast<uint16_t>(std::min<qlonglong>(v, 0xFFFF));
    return true;
}

// Asks the status object for a number, provided it is of the type Info. Any failure, be it a
// missing type or an exception, comes back as 0, which callers cannot tell from a real 0.
template <class Info, class Fn>
uint16_t statusValue(Fn fn) {
    try {
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* info = dynamic_cast<Info*>(status.Get())) return fn(*info);
    } catch (...) {
    }
    return 0;
}
}  // namespace

void TAssistConfigDialog::SetUpSpeedGrid() {
    // While a cell is open the keys go to its editor, so the delegate passes them to
    // SpeedGridEvent. The event filter installed on the grid below covers the time when no editor
    // is open.
    speed_grid_->setItemDelegate(new SpeedGridDelegate(
        speed_grid_, [this](QEvent* event) { return SpeedGridEvent(event); }));
    speed_grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                 QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    // Only the speed and brake columns can be chosen.
    for (int r = 1; r < speed_grid_->rowCount(); ++r)
        for (int c = 3; c < speed_grid_->columnCount(); ++c)
            speed_grid_->item(r, c)->setFlags(Qt::NoItemFlags);
    speed_grid_->installEventFilter(this);
    connect(speed_grid_clear_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { speed_grid_clear_button_Click(); }); });
    connect(speed_grid_calculate_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { speed_grid_calculate_button_Click(); }); });
}

// The arguments are column first, row second, the reverse of the table widget's own item(row,
// column). A cell without an item reads as empty text.
QString TAssistConfigDialog::SpeedCell(int column, int row) const {
    const QTableWidgetItem* item = speed_grid_->item(row, column);
    return item ? item->text() : QString();
}

void TAssistConfigDialog::SetSpeedCell(int column, int row, const QString& text) {
    // Keeps the grid's signals quiet, so that a value written by the program is not taken for an
    // edit by the operator.
    const QSignalBlocker quiet(speed_grid_);
    if (QTableWidgetItem* item = speed_grid_->item(row, column)) item->setText(text);
}

bool TAssistConfigDialog::SpeedGridEvent(QEvent* event) {
    bool swallow = false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // swallow is captured by reference and returned below, so this relies on Handle running
        // the lambda before it returns.
        Handle([&] {
            swallow = speed_grid_KeyDown(key->key(), key->modifiers() & Qt::ShiftModifier);
            if (!swallow && !key->text().isEmpty()) speed_grid_KeyPress(key->text().at(0));
        });
    } else if (event->type() == QEvent::FocusOut) {
        // Opening or closing a cell editor also takes the focus away from a widget of the grid.
        // Only a move to something outside the grid and its children counts as leaving it.
        QWidget* next = QApplication::focusWidget();
        if (next != speed_grid_ && !speed_grid_->isAncestorOf(next))
            Handle([this] { speed_grid_Exit(); });
    }
    return swallow;
}

bool TAssistConfigDialog::speed_grid_KeyDown(int key, bool shift) {
    const int column = speed_grid_->currentColumn();
    const int row = speed_grid_->currentRow();
    const int last = speed_grid_->rowCount() - 1;
    // Columns 3 and 4 cannot be chosen, so Tab in column 2 goes on to column 1 of the next row,
    // and from the last row out of the grid.
    if (key == Qt::Key_Tab && !shift && column == 2) {
        if (row == last)
            FocusNext(speed_grid_, true);
        else
            speed_grid_->setCurrentCell(row + 1, 1);
        return true;
    }
    // The way back mirrors this: from column 1 to column 2 of the row above. Row 0 holds the
    // labels, so in row 1 the key is left to the normal handling. Both key codes are tested
    // because Qt usually reports Shift+Tab as Backtab.
    if ((key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) && column == 1 && row > 1) {
        speed_grid_->setCurrentCell(row - 1, 2);
        return true;
    }
    // Escape acts as the dialog's cancel button, even while a cell is being edited.
    if (key == Qt::Key_Escape) {
        cancel_button_Click();
        return true;
    }
    return false;
}

void TAssistConfigDialog::speed_grid_KeyPress(QChar character) {
    // A new digit makes the calculated lengths and decelerations stale, so both columns are
    // emptied until the next calculation.
    if (character >= '0' && character <= '9') {
        ClearSpeedColumn(3);
        ClearSpeedColumn(4);
    }
}

// Compares the texts of the cells with the temporary data set and marks the grid as changed at the
// first difference. It never takes the mark back. The comparison is by text, so "0200" differs
// from "200", and a parameter that cannot be read is passed over.
void TAssistConfigDialog::speed_grid_Exit() {
    for (int column = 1; column <= 2; ++column) {
        const std::string prefix = column == 1 ? "sk-data.m.speed_sf" : "sk-data.m.brakedist_sf";
        for (int r = 1; r < speed_grid_->rowCount(); ++r) {
            std::string value;
            if (ReadParameter(prefix + std::to_string(r), value) &&
                vclToCp1252(SpeedCell(column, r)) != value) {
                speed_grid_changed_ = true;
                return;
            }
        }
    }
}

void TAssistConfigDialog::speed_grid_clear_button_Click() {
    speed_grid_changed_ = true;
    for (int c = 1; c < speed_grid_->columnCount(); ++c) ClearSpeedColumn(c);
}

// Runs the same chain as CalculateFields but writes no contours; its results are seen in the grid
// only. Nothing is reported here on failure because each step shows its own message.
void TAssistConfigDialog::speed_grid_calculate_button_Click() {
    CMotionControl motion;
    uint16_t count = 0;
    if (ReadSpeedTable(motion, count) == 0 && ReadVehicleParameters(motion) == 0 &&
        CheckSpeedTable(motion, count) == 0 && CompleteBrakeDistances(motion, count) == 0 &&
        CalculatePsfDistances(motion, count) == 0 && CalculateOsfDistances(motion, count) == 0)
        ShowDecelerations(motion, count);
}

// Fills speed and brake distance of motion and returns 0, or -1 after telling the operator which
// cell is wrong. count is the number of the last row with a speed other than 0: speeds of 200, 0,
// 500 and then zeros give 3, so the gap is still part of what CheckSpeedTable gets to judge.
int TAssistConfigDialog::ReadSpeedTable(CMotionControl& motion, uint16_t& count) {
    // The grid has one label row and SMS speed rows. Another size would make the loops below miss
    // rows or address cells that do not exist.
    if (speed_grid_->rowCount() != CMotionControl::SMS + 1) {
        SystemDialogs::MessageRequest request;
        request.caption = "internal program error";
        request.text = "speed_grid_->RowCount != CMotionControl::SMS + 1";
        request.icon = SystemDialogs::Icon::Error;
        request.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(request);
        return -1;
    }
    auto read = [&](int column, int row, uint16_t& value) {
        if (cellNumber(SpeedCell(column, row), value)) return true;
        const QString detail = speed_grid_text_->text() + " " + SpeedCell(column, 0) + " / " +
                               SpeedCell(0, row) + ": '" + SpeedCell(column, row) + "'";
        showIntConvertValueError(this, vclToCp1252(detail));
        return false;
    };
    count = 0;
    // All speeds are read before any brake distance, since only then is it known which rows are in
    // use.
    for (int i = 1; i <= CMotionControl::SMS; ++i) {
        if (!read(1, i, motion.speed[i - 1])) return -1;
        if (motion.speed[i - 1] != 0) count = static_cast<uint16_t>(i);
    }
    for (int i = 1; i <= CMotionControl::SMS; ++i) {
        if (i <= count) {
            if (!read(2, i, motion.brakedist[i - 1])) return -1;
        } else {
            // Brake distances behind the last used row are reset without being read, so a leftover
            // text there cannot stop the calculation.
            SetSpeedCell(2, i, "0");
        }
    }
    return 0;
}

int TAssistConfigDialog::ReadVehicleParameters(CMotionControl& motion) {
    struct Source {
        QLineEdit* edit;  // null: the installation position
        const char* label;
        uint16_t* member;
    };
    // Each entry ties an input to its member of motion and to the object name of its label, which
    // is looked up only to name the input in an error message.
    const Source sources[] = {
        {sk_psf_min_violations_, "sk_psf_min_violations_text_", &motion.psf_min_violations},
        {sk_osf_min_violations_, "sk_osf_min_violations_text_", &motion.osf_min_violations},
        {sk_ftsgeo_left_, "sk_ftsgeo_left_text_", &motion.ftsgeo_left},
        {sk_ftsgeo_right_, "sk_ftsgeo_right_text_", &motion.ftsgeo_right},
        {sk_ftsgeo_addition_, "sk_ftsgeo_addition_text_", &motion.ftsgeo_addition},
        {nullptr, "sk_ftsgeo_instpos_text_", &motion.ftsgeo_instpos},
        {sk_osf_lead_time_, "sk_osf_lead_time_text_", &motion.osf_lead_time},
        {sk_fts_response_time_, "sk_fts_response_time_text_", &motion.fts_response_time},
        {sk_fts_brakewear_add_, "sk_fts_brakewear_add_text_", &motion.fts_brakewear_add},
        {sk_fts_brakedist_add_, "sk_fts_brakedist_add_text_", &motion.fts_brakedist_add},
    };
    for (const Source& s : sources) {
        bool ok = false;
        if (s.edit) {
            ok = cellNumber(s.edit->text(), *s.member);
        } else if (const auto* p = LayoutParameter("sk-data.m.ftsgeo_instpos")) {
            // The box shows a translated text, so its number is found through the layout. A text
            // that matches no item gives "0" and is accepted as such; only a parameter absent from
            // the layout leaves ok false.
            std::ostringstream os;
            WriteSelectionValue(os, vclToCp1252(sk_ftsgeo_instpos_->currentText()), p);
            ok = cellNumber(QString::fromStdString(os.str()), *s.member);
        }
        if (!ok) {
            const auto* label = findChild<QLabel*>(s.label);
            showIntConvertValueError(this, label ? vclToCp1252(label->text()) : s.label);
            return -1;
        }
    }
    return 0;
}

void TAssistConfigDialog::ShowMotionIssue(const MotionIssue& issue) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetText(kSection, "configurations_assist");
    std::string text = LangReader::GetText(kSection, issue.id);
    // Set numbers in an issue count from 1 and are therefore also row numbers of the grid; 0 means
    // that no set is named. Sets 2 and 3 together append the labels of rows 2 and 3 as "(a->b)".
    auto label = [this](int set) { return vclToCp1252(SpeedCell(0, set)); };
    if (issue.set > 0 && issue.nextSet > 0)
        text += " (" + label(issue.set) + "->" + label(issue.nextSet) + ")";
    else if (issue.set > 0)
        text += " (" + label(issue.set) + ")";
    request.text = text;
    request.icon = std::string(issue.id) == "msg_brd_col_auto_calc"
                       ? SystemDialogs::Icon::Information
                       : SystemDialogs::Icon::Warning;
    request.modality = SystemDialogs::Modality::Task;
    SystemDialogs::ShowMessage(request);
}

// Returns 0 when the status cannot supply the distance; the value is handed on to the checks as it
// is.
uint16_t TAssistConfigDialog::PsfLimit() const {
    return statusValue<StsVQ4Info>([](StsVQ4Info& s) { return s.GetEffectiveMaxPSFDistance(); });
}

int TAssistConfigDialog::CheckSpeedTable(const CMotionControl& motion, uint16_t count) {
    MotionIssue issue;
    if (motion.CheckSpeedTable(count, PsfLimit(), issue)) return 0;
    ShowMotionIssue(issue);
    return -1;
}

int TAssistConfigDialog::CompleteBrakeDistances(CMotionControl& motion, uint16_t count) {
    MotionIssue issue;
    // Filled by the call below and read only after it succeeded, and then only for the first count
    // entries.
    bool filled[CMotionControl::SMS];
    if (!motion.CompleteBrakeDistances(count, filled, issue)) {
        ShowMotionIssue(issue);
        return -1;
    }
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (!filled[i]) continue;
        // Index i of motion belongs to grid row i+1, because row 0 carries the headings.
        SetSpeedCell(2, i + 1, QString::number(motion.brakedist[i]));
        // Without this mark StoreSpeedGrid would skip the grid and the completed distances would
        // not be stored.
        speed_grid_changed_ = true;
        any = true;
    }
    if (any) ShowMotionIssue({"msg_brd_col_auto_calc", 0, 0});
    return 0;
}

uint16_t TAssistConfigDialog::GetDustTolerance(uint16_t distance) const {
    // Without a connection no tolerance is added. With one, a negative lookup result or an
    // exception yields 0xFFFF, so "not determined" stays distinct from "none needed".
    if (!connected_) return 0;
    try {
        auto diagnosis = MscSingleInstance<DgnVQ4Diagnosis>::GetUser();
        DgnVQ4Diagnosis::DustToleranceZones zones;
        diagnosis->GetDustToleranceZones(zones);
        const int t = DgnVQ4Diagnosis::FindDustTolerance(distance, zones, true);
        return t < 0 ? 0xFFFF : static_cast<uint16_t>(t);
    } catch (...) {
        return 0xFFFF;
    }
}

int TAssistConfigDialog::CalculatePsfDistances(CMotionControl& motion, uint16_t count) {
    MotionIssue issue;
    // The calculation asks for the dust tolerance through the callback, for whatever distances it
    // needs. Column 3 is filled only after the whole table succeeded, so a failure leaves the
    // column as it was.
    const bool ok = motion.CalculatePsfDistances(
        count, PsfLimit(), [this](uint16_t d) { return GetDustTolerance(d); }, issue);
    if (!ok) {
        ShowMotionIssue(issue);
        return -1;
    }
    for (int i = 0; i < count; ++i) SetSpeedCell(3, i + 1, QString::number(motion.psf[i].length));
    return 0;
}

// Uses the same limit pattern as the protective fields, with 0 for an unknown maximum. The lengths
// stay in motion; no column of the grid is written here.
int TAssistConfigDialog::CalculateOsfDistances(CMotionControl& motion, uint16_t count) {
    MotionIssue issue;
    const uint16_t limit =
        statusValue<StsVQ4Info>([](StsVQ4Info& s) { return s.GetMaxOSFDistance(); });
    if (motion.CalculateOsfDistances(count, limit, issue)) return 0;
    ShowMotionIssue(issue);
    return -1;
}

// Needs the brake distances already completed, as it is called at the end of the chain. Its result
// is 0 in every case.
int TAssistConfigDialog::ShowDecelerations(const CMotionControl& motion, uint16_t count) {
    for (int i = 0; i < count; ++i)
        SetSpeedCell(
            4, i + 1,
            QString::number(CMotionControl::Deceleration(motion.speed[i], motion.brakedist[i])));
    return 0;
}
