/*
 * Shows one protective field at a time on a graph with zoom, shift and background controls, and
 * prints it as a one-page report. The constructor puts every readable field into the graph once;
 * choosing another in the combo box only switches visibility, fits the view and redraws the blue
 * reference runs. The field index links everything: its parity gives the kind and colour, the
 * combo box carries it as item data, and FieldName turns it into the contour's key in the graph.
 * Printing takes a picture of the graph as it stands on the screen and reads the text around it
 * from the configuration, the status model and the diagnosis.
 */
#include "dialogs/contour/vclprintpadialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "contour/con_vq4_areas.h"
#include "diagnosis/dgn_manager.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vclprintlogo.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_system_info.h"
#include "plot/plot_widget.h"
#include "status/sts_vq4_info.h"
#include "vq4graph/tvq4graph.h"

namespace {

const char* const kSection = "PRINT_PA_DIALOG";
// A TColor holds red in the lowest byte and blue in the highest, so 0x0000FF is red and 0xFF0000
// is blue, the reverse of the usual RGB notation.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x008000;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;
// 529 distances form at most this many separate runs.
constexpr int kMaxRuns = 265;
// Fill colours of the items of the fill list; item 0 does not fill.
constexpr TColor kFillColors[] = {0, 0x000000, 0xFFFFFF, 0x0000FF, 0x008000, 0xFF0000, 0x00FFFF};

// The registered status model, or none.
template <class F>
void WithStatus(F&& f) {
    auto base = MscSingleInstance<StsInfoBase>::GetUser();
    // An instance of another type gives a null pointer here and ends in the exception below, so f
    // runs only with a real StsVQInfo.
    auto* model = dynamic_cast<StsVQInfo*>(base.Get());
    if (!model) throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQInfo>());
    f(*model);
}

// The glyphs are drawn here, so that no picture file can be missing.
enum class Glyph { Up, Down, Left, Right, Optimal, ZoomIn, ZoomOut, ZoomAll, Inverse };

// All coordinates refer to a 24 x 24 pixmap with y growing downwards; the transparent ground lets
// the button show through.
QIcon DrawGlyph(Glyph g) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x60), 2));
    p.setBrush(QColor(0x30, 0x50, 0xA0));
    // The arrow is outlined once, pointing up around the origin, then turned clockwise about the
    // centre. With 90 degrees the tip (0, -9) lands at (21, 12), which makes the right arrow. The
    // save and restore keep the shift and the turn from adding up.
    const auto arrow = [&](int angle) {
        p.save();
        p.translate(12, 12);
        p.rotate(angle);
        QPainterPath path;
        path.moveTo(0, -9);
        path.lineTo(8, 1);
        path.lineTo(3, 1);
        path.lineTo(3, 9);
        path.lineTo(-3, 9);
        path.lineTo(-3, 1);
        path.lineTo(-8, 1);
        path.closeSubpath();
        p.drawPath(path);
        p.restore();
    };
    const auto lens = [&](const char* sign) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 10), 7, 7);
        // The handle starts on the rim: (15, 15) lies about 7.07 from the centre (10, 10) of a
        // circle with radius 7.
        p.drawLine(QPointF(15, 15), QPointF(22, 22));
        p.drawText(QRectF(3, 3, 14, 14), Qt::AlignCenter, sign);
    };
    switch (g) {
        case Glyph::Up:
            arrow(0);
            break;
        case Glyph::Right:
            arrow(90);
            break;
        case Glyph::Down:
            arrow(180);
            break;
        case Glyph::Left:
            arrow(270);
            break;
        case Glyph::Optimal:
            p.setBrush(Qt::NoBrush);
            p.drawRect(4, 4, 16, 16);
            p.drawEllipse(QPointF(12, 12), 3, 3);
            break;
        case Glyph::ZoomIn:
            lens("+");
            break;
        case Glyph::ZoomOut:
            lens("-");
            break;
        case Glyph::ZoomAll:
            lens("=");
            break;
        case Glyph::Inverse:
            p.setBrush(Qt::black);
            p.drawRect(3, 3, 18, 18);
            p.setBrush(Qt::white);
            // The white triangle covers the upper left half of the black square, so both
            // background colours show in one picture.
            p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(21, 3), QPointF(3, 21)}));
            break;
    }
    return QIcon(pm);
}

QString Lang(const char* id) {
    return vclLangText(kSection, id);
}

// Texts of the image end at their first zero byte.
std::string UpToZero(std::string s) {
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

}  // namespace

// Being a replaceable function, this lets a caller supply another way to choose the printer. It
// must set up the printer it is given and return true to print; false drops the print without a
// message.
std::function<bool(QPrinter&, QWidget*)> TPrintPADialog::choosePrinter = VclPrintChoice::Ask;

TPrintPADialog::TPrintPADialog(QWidget* owner, int32_t fieldIndex, VqCfgVq4ConfigManager* manager)
    : VclDialogBase(owner, "src\\vclprintpadialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinMaxButtonsHint),
      manager_(manager) {
    setObjectName("PrintPADialog");
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    resize(681, 557);
    setMinimumSize(350, 300);

    try {
        WithStatus([this](StsVQInfo& s) { field_count_ = s.GetNrOfProtectedAreas(); });
    } catch (...) {
        // Without a status model the dialog still opens and offers eight fields.
        field_count_ = 8;
    }
    // The cast turns a negative index into a huge number, so one comparison rejects both ends:
    // with eight fields, -1 becomes 4294967295 and fails just as 8 does. Either way the dialog
    // starts with field 0.
    const int start = uint32_t(fieldIndex) < uint32_t(field_count_) ? fieldIndex : 0;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    printpa_toolbar_ = new QToolBar(this);
    printpa_toolbar_->setObjectName("printpa_toolbar_");
    printpa_toolbar_->setIconSize(QSize(24, 24));
    selected_pa_combobox_ = new QComboBox(printpa_toolbar_);
    selected_pa_combobox_->setObjectName("selected_pa_combobox_");
    selected_pa_combobox_->setMinimumWidth(120);
    printpa_toolbar_->addWidget(selected_pa_combobox_);
    printpa_toolbar_->addSeparator();
    // The buttons appear in the order of the calls, so moving a call moves its button.
    const auto tool = [this](const char* name, Glyph g) {
        auto* b = new QToolButton(printpa_toolbar_);
        b->setObjectName(name);
        b->setIcon(DrawGlyph(g));
        b->setFixedSize(28, 28);
        printpa_toolbar_->addWidget(b);
        return b;
    };
    zoom_out_toolbutton_ = tool("zoom_out_toolbutton_", Glyph::ZoomOut);
    zoom_in_toolbutton_ = tool("zoom_in_toolbutton_", Glyph::ZoomIn);
    zoom_all_toolbutton_ = tool("zoom_all_toolbutton_", Glyph::ZoomAll);
    printpa_toolbar_->addSeparator();
    background_invers_button_ = tool("background_invers_button_", Glyph::Inverse);
    layout->addWidget(printpa_toolbar_);

    vq4graph_ = new TVQ4Graph(this);
    vq4graph_->setObjectName("vq4graph_");
    layout->addWidget(vq4graph_, 1);

    auto* bottom = new QHBoxLayout;
    print_button_ = new QPushButton(this);
    print_button_->setObjectName("print_button_");
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    bottom->addWidget(print_button_);
    bottom->addWidget(cancel_button_);
    fill_color_panel_ = new QFrame(this);
    fill_color_panel_->setObjectName("fill_color_panel_");
    auto* fill = new QHBoxLayout(fill_color_panel_);
    fill_color_label_ = new QLabel(fill_color_panel_);
    fill_color_label_->setObjectName("fill_color_label_");
    fill_color_combobox_ = new QComboBox(fill_color_panel_);
    fill_color_combobox_->setObjectName("fill_color_combobox_");
    fill->addWidget(fill_color_label_);
    fill->addWidget(fill_color_combobox_);
    bottom->addWidget(fill_color_panel_);
    bottom->addStretch(1);
    navigate_panel_ = new QFrame(this);
    navigate_panel_->setObjectName("navigate_panel_");
    auto* cross = new QGridLayout(navigate_panel_);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->setSpacing(0);
    // Row and column place the buttons as a cross in a 3 x 3 grid, with the optimal view in the
    // middle and the corners left empty.
    const auto nav = [this, cross](const char* name, Glyph g, int row, int col) {
        auto* b = new QPushButton(navigate_panel_);
        b->setObjectName(name);
        b->setIcon(DrawGlyph(g));
        b->setFixedSize(28, 28);
        cross->addWidget(b, row, col);
        return b;
    };
    show_up_bitbtn_ = nav("show_up_bitbtn_", Glyph::Up, 0, 1);
    show_down_bitbtn_ = nav("show_down_bitbtn_", Glyph::Down, 2, 1);
    show_left_bitbtn_ = nav("show_left_bitbtn_", Glyph::Left, 1, 0);
    show_right_bitbtn_ = nav("show_right_bitbtn_", Glyph::Right, 1, 2);
    show_opt_bitbtn_ = nav("show_opt_bitbtn_", Glyph::Optimal, 1, 1);
    bottom->addWidget(navigate_panel_);
    layout->addLayout(bottom);

    setWindowTitle(vclLangHeadline(kSection));
    cancel_button_->setText(ButtonText("close"));
    print_button_->setText(ButtonText("print"));
    background_invers_button_->setToolTip(Lang("inverse_button"));
    // Buttons that show only a picture say in their tips what they do.
    const std::pair<QAbstractButton*, const char*> tips[] = {
        {zoom_in_toolbutton_, "zoom_in"},   {zoom_out_toolbutton_, "zoom_out"},
        {zoom_all_toolbutton_, "zoom_all"}, {show_up_bitbtn_, "show_up"},
        {show_down_bitbtn_, "show_down"},   {show_left_bitbtn_, "show_left"},
        {show_right_bitbtn_, "show_right"}, {show_opt_bitbtn_, "show_optimal"}};
    for (const auto& [button, id] : tips) button->setToolTip(Lang(id));
    fill_color_label_->setText(Lang("fill_color"));
    // The tick labels are only read: they write numbers as the language does.
    vq4graph_->graph()->setDecimalSeparator(QChar::fromLatin1(mscDecimalSeparator()));

    for (int i = 0; i < field_count_; ++i) {
        const QString kind = Lang(i % 2 == 0 ? "psf" : "osf");
        // The visible number comes from CalcSFNumber and need not match the index, so the index
        // travels along as item data. ShownField reads it back from there.
        selected_pa_combobox_->addItem(
            kind + " " + QString::number(manager_->CalcSFNumber(uint16_t(i)) + 1), i);
    }
    selected_pa_combobox_->setCurrentIndex(start);
    // The items must match kFillColors in number and order, because the chosen position is used
    // directly as the index into that table.
    for (int i = 0; i <= 6; ++i)
        fill_color_combobox_->addItem(Lang(("color" + std::to_string(i)).c_str()));
    fill_color_combobox_->setCurrentIndex(0);

    // The inverse button compares with this exact white, so the first click turns the background
    // black.
    vq4graph_->SetPlotAreaColor(kWhite);
    fill_color_panel_->hide();
    LoadFields(start);

    // The signals are connected only now because filling a combo box already changes its current
    // index. Connected earlier, the handlers would run before LoadFields has put the contours into
    // the graph.
    connect(selected_pa_combobox_, &QComboBox::currentIndexChanged, this,
            [this] { Handle([this] { selected_pa_combobox_Change(); }); });
    connect(fill_color_combobox_, &QComboBox::currentIndexChanged, this,
            [this] { Handle([this] { fill_color_combobox_Change(); }); });
    // Each click runs its action through Handle, as the combo boxes do; a new button should be
    // bound here rather than connected directly.
    const auto bind = [this](QAbstractButton* b, std::function<void()> action) {
        connect(b, &QAbstractButton::clicked, this, [this, action] { Handle(action); });
    };
    // The factors for in and out are inverse to each other, 0.8 * 1.25 = 1, so a change to one
    // calls for a change to the other.
    bind(zoom_in_toolbutton_, [this] { vq4graph_->Zoom(0.8); });
    bind(zoom_out_toolbutton_, [this] { vq4graph_->Zoom(1.25); });
    bind(zoom_all_toolbutton_, [this] { vq4graph_->DefaultZoom(); });
    bind(show_up_bitbtn_, [this] { vq4graph_->ButtonUp(); });
    bind(show_down_bitbtn_, [this] { vq4graph_->ButtonDown(); });
    bind(show_left_bitbtn_, [this] { vq4graph_->ButtonLeft(); });
    bind(show_right_bitbtn_, [this] { vq4graph_->ButtonRight(); });
    bind(show_opt_bitbtn_, [this] { vq4graph_->OptimalZoom(); });
    bind(background_invers_button_, [this] { background_invers_button_Click(); });
    bind(print_button_, [this] { print_button_Click(); });
    bind(cancel_button_, [this] { cancel_button_Click(); });
}

TPrintPADialog::~TPrintPADialog() = default;

int TPrintPADialog::ShownField() const {
    // With no current item the data is an invalid QVariant, which converts to 0, so the result is
    // then field 0.
    return selected_pa_combobox_->currentData().toInt();
}

void TPrintPADialog::LoadFields(int start) {
    for (int i = 0; i < field_count_; ++i) {
        // The kind follows from the index: even ones are person areas, odd ones object areas. The
        // combo texts and the contour colours use the same rule, and DrawReferenceRuns relies on
        // the type set here.
        ConVQ4ConfigArea area(i % 2 == 0 ? ConArea::PersonArea : ConArea::ObjectArea);
        // A field the manager cannot give is left out rather than shown as a default outline.
        if (!manager_->GetContourParameter(uint16_t(i), area, VqCfgConfigManager::ActualDataId()))
            continue;
        // PrintPage calls the same function with true on the area it takes out of the graph,
        // before it reads distances from it. The two flags belong together.
        vq4graph_->ConAreaTransWithFaktor(area, false);
        const std::string name = FieldName(i);
        vq4graph_->InsertContour(name, area, 529, false);
        vq4graph_->ContourColor(name, i % 2 == 0 ? kRed : kGreen);
        vq4graph_->ContourLineWidth(name, 3);
    }
    vq4graph_->ClearData();
    vq4graph_->ContourVisible(FieldName(start), true);
    vq4graph_->UpdateContour(FieldName(start));
    // The runs are read from the contour stored in the graph, so this has to follow the inserts
    // above.
    DrawReferenceRuns(start);
}

// Hides all fields before showing the wanted one, so two outlines never stay visible together. The
// field must be the one selected in the combo box, because the fill step asks ShownField instead
// of using the parameter.
void TPrintPADialog::ShowField(int field) {
    for (int i = 0; i < field_count_; ++i) {
        vq4graph_->ContourVisible(FieldName(i), false);
        vq4graph_->UpdateContour(FieldName(i));
    }
    vq4graph_->ClearData();
    vq4graph_->ContourVisible(FieldName(field), true);
    vq4graph_->UpdateContour(FieldName(field));
    vq4graph_->OptimalZoom();
    // The fill belongs to a single contour, so the current choice has to be applied again to the
    // field that has just become visible.
    fill_color_combobox_Change();
    DrawReferenceRuns(field);
}

// Each run of consecutive distances flagged as reference contour becomes one thick blue line.
void TPrintPADialog::DrawReferenceRuns(int field) {
    // How many runs the last field had is not stored, so every possible name is removed. The limit
    // is reached when flagged and unflagged distances alternate: 265 flagged ones with 264 gaps
    // make 529.
    for (int k = 1; k <= kMaxRuns; ++k) vq4graph_->RemovePolyline(RunName(k));
    if (!vq4graph_->areaManager()) return;
    const std::string name = FieldName(field);
    // A field that could not be read has no outline and no runs.
    const auto names = vq4graph_->areaManager()->Names();
    if (std::find(names.begin(), names.end(), name) == names.end()) return;
    const ConArea area(vq4graph_->GetContour(name));
    // Object areas get no runs. As the old lines are already gone at this point, switching from a
    // person area to an object area leaves no blue behind.
    if (area.GetType() != ConArea::PersonArea) return;
    int run = 0;
    ConArea::Polygon points;
    // Turns the collected points into the next numbered polyline and empties the list for the
    // following run. Numbers start at 1, matching the removal loop above.
    const auto draw = [&] {
        const std::string runName = RunName(++run);
        vq4graph_->InsertPolyline(runName, points, int(points.GetCount()), true);
        vq4graph_->PolylineColor(runName, kBlue);
        vq4graph_->PolylineLineWidth(runName, 8);
        // A single point has no length to draw as a line, so a solid circle makes it visible.
        if (points.GetCount() == 1) {
            vq4graph_->PolylinePointStyle(runName, cwPointLargeSolidCircle);
            vq4graph_->PolylinePointColor(runName, kBlue);
        }
        points.Clear();
    };
    // An unflagged distance closes the run before it. With the flags 0 1 1 0 1, points 1 and 2 are
    // drawn when index 3 is reached, and point 4 is left for the call after the loop.
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        const ConArea::Distance& d = area.GetDistance(i);
        if (d.IsRefcont())
            points.AddPoint(ConArea::XYPoint(d.GetPoint()));
        else if (points.GetCount() > 0)
            draw();
    }
    // A run that reaches the last distance has no unflagged one after it to close it.
    if (points.GetCount() > 0) draw();
}

// ---- handlers -------------------------------------------------------------------------------

void TPrintPADialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; skipping them keeps the zoom the operator has set.
    if (!event->spontaneous()) Handle([this] { FormShow(); });
}

void TPrintPADialog::FormShow() {
    vq4graph_->OptimalZoom();
    vq4graph_->OptimalZoom();
}

void TPrintPADialog::selected_pa_combobox_Change() {
    ShowField(ShownField());
}

void TPrintPADialog::fill_color_combobox_Change() {
    const std::string name = FieldName(ShownField());
    const int item = fill_color_combobox_->currentIndex();
    // The index is -1 when nothing is selected. The upper bound keeps the lookup below inside the
    // seven entries of kFillColors.
    if (item <= 0 || item > 6) {
        vq4graph_->ContourFillToBase(name, false);
        return;
    }
    vq4graph_->ContourFillToBase(name, true);
    vq4graph_->ContourFillColor(name, kFillColors[item]);
}

void TPrintPADialog::background_invers_button_Click() {
    // Only white and black alternate; from any other colour the first click leads to white.
    vq4graph_->SetPlotAreaColor(vq4graph_->GetPlotAreaColor() == kWhite ? 0x000000 : kWhite);
}

void TPrintPADialog::print_button_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, this)) return;
    // The success message depends on the result of Print, which has already shown its own error
    // box when it returns false.
    if (Print(printer)) VclPrintChoice::TellPrinted(printer);
}

void TPrintPADialog::cancel_button_Click() {
    reject();
}

// ---- printing -------------------------------------------------------------------------------

std::string TPrintPADialog::HeaderValue(const std::string& name) {
    std::string text;
    // A parameter that cannot be read gives empty text, so its header row keeps the label with
    // nothing after the colon.
    if (!manager_->GetParameterText(name, text, VqCfgConfigManager::ActualDataId())) return {};
    return UpToZero(text);
}

bool TPrintPADialog::Print(QPrinter& printer) {
    // Lets pending events run, repaints among them, before the graph is copied below.
    QApplication::processEvents();
    // The lookup goes by the object name given in the constructor, so the two strings must stay
    // equal.
    auto* graph = findChild<TVQ4Graph*>("vq4graph_");
    if (!graph) {
        QApplication::beep();
        QMessageBox::critical(this, windowTitle(), "vq4graph_ not found");
        return false;
    }
    // The picture is taken before the painter opens the printer, and it carries the zoom and
    // background colour now on the screen.
    const QImage shot = graph->grab().toImage();
    QPainter painter;
    try {
        // If begin fails, the painter is not active, so the handler skips both abort and end and
        // only shows the message. The exception texts here are not displayed.
        if (!painter.begin(&printer)) throw std::runtime_error("the printer cannot be opened");
        PrintPage(painter, shot);
        if (!painter.end()) throw std::runtime_error("the page cannot be finished");
        return true;
    } catch (...) {
        // No half page goes to the printer.
        if (painter.isActive()) printer.abort();
        if (painter.isActive()) painter.end();
        QMessageBox box(QMessageBox::Critical, windowTitle(), Lang("msg_error_print"),
                        QMessageBox::Ok, this);
        box.setObjectName("print_message");
        vclFitCaption(box);
        box.exec();
        return false;
    }
}

// Places everything by fractions of the device's size, so the layout holds for any resolution and
// paper. An exception that leaves this method makes Print give up the whole page.
void TPrintPADialog::PrintPage(QPainter& p, const QImage& graph) {
    const int PW = p.device()->width();
    const int PH = p.device()->height();
    const auto X = [PW](double f) { return int(f * PW); };
    const auto Y = [PH](double f) { return int(f * PH); };
    p.setPen(QPen(Qt::black, std::max(1, PW / 1000)));
    p.setBrush(Qt::NoBrush);

    // Logo box with the logo scaled uniformly into it and centred; without a logo file the
    // page is printed without it.
    const QRect box(QPoint(X(0.02), Y(0.02)), QPoint(X(0.98), Y(0.08)));
    p.drawRect(box);
    VclPrintLogo::Draw(p, box);
    p.drawRect(QRect(QPoint(X(0.02), Y(0.08)), QPoint(X(0.98), Y(0.98))));

    QFont font("Courier");
    font.setStyleHint(QFont::Monospace);
    // The text height is about 1.4 % of the page, which fits the row steps of 2 % in the header
    // and 1.8 % further down. The lower bound is needed because QFont does not accept a pixel size
    // of 0.
    font.setPixelSize(std::max(PH / 70, 1));
    p.setFont(font);
    const int x0 = X(0.05);
    const auto line = [&](int y, const QString& text) {
        p.drawText(QRect(x0, y, PW - x0, PH / 35), Qt::AlignLeft | Qt::AlignTop, text);
    };
    const auto header = [&](double y, const QString& label, const QString& value) {
        // In the fixed-width font the padding lines up the colons, and values start at column 37:
        // 35 for the label and 2 for the colon and blank. A longer label is not cut and pushes its
        // value to the right.
        line(Y(y), label.leftJustified(35, ' ') + ": " + value);
    };
    // For values the page can do without: an exception becomes empty text here instead of ending
    // the whole print.
    const auto quietly = [](auto&& f) -> QString {
        try {
            return f();
        } catch (...) {
            return {};
        }
    };

    const int field = ShownField();
    const std::string path = manager_->CalcSFName(uint16_t(field), true);
    header(0.10, Lang("fixname"), selected_pa_combobox_->currentText());
    header(0.12, Lang("name"), quietly([&] { return vclFromCp1252(HeaderValue(path + ".name")); }));
    header(0.14, Lang("sf.psf.date"),
           vclFromCp1252(VqCfgVq4ConfigManager::CreateDateString(HeaderValue(path + ".date"),
                                                                 HeaderValue(path + ".time"))));
    std::string switchWord;
    QString switchHead, switchTail;
    if (manager_->GetParameterText(path + ".switch_definition", switchWord,
                                   VqCfgConfigManager::ActualDataId())) {
        const std::string s = VqCfgVq4ConfigManager::CreateSwitchString(
            manager_->FindParameterByFullName(path + ".switch_definition"), switchWord);
        // Splits the switch text at the first " - " to spread it over two rows: "A - B" gives "A"
        // and "B", with 3 being the length of the separator. Without one, the whole text stays in
        // the first row and the second remains blank.
        const size_t dash = s.find(" - ");
        switchHead = vclFromCp1252(s.substr(0, dash));
        if (dash != std::string::npos) switchTail = vclFromCp1252(s.substr(dash + 3));
    }
    header(0.16, Lang("sf.psf.switch_definition"), switchHead);
    // The 37 blanks stand for the padded label and its colon, so the second half starts exactly
    // below the first. They must change together with the width used in header.
    line(Y(0.18), QString(37, ' ') + switchTail);
    header(0.20, vclLangText("CONFIGURATION", "sf.psf.min_object_width"), quietly([&] {
               return vclFromCp1252(HeaderValue(path + ".min_object_width")) +
                      vclLangDescription("CONFIGURATION", "sf.psf.min_object_width");
           }));
    std::ostringstream now;
    now << MscSystemInfo::Time::Now();
    header(0.22, Lang("date"), vclFromCp1252(now.str()));
    header(0.24, Lang("user"), vclFromCp1252(MscSystemInfo::GetUserName()));
    QString source = "<unknown>";
    bool connected = false;
    // Unlike in the constructor there is no fallback: without a status model the exception reaches
    // Print and no page comes out. A source other than 1 or 2 keeps the text "<unknown>".
    WithStatus([&](StsVQInfo& s) {
        if (s.GetConfigSource() == 1) source = Lang("source_vq");
        if (s.GetConfigSource() == 2) source = Lang("source_file");
        connected = s.IsConnected();
    });
    header(0.26, Lang("source"), source);
    QString serial = Lang("not_connect");
    // The diagnosis is asked only while connected; otherwise the row says that there is no
    // connection.
    if (connected) {
        auto dgn = MscSingleInstance<DgnManager>::GetUser();
        const auto bytes = dgn->ReadValue(3, 0);
        serial = vclFromCp1252(UpToZero(std::string(bytes.begin(), bytes.end())));
    }
    header(0.28, Lang("serial_number"), serial);
    header(0.30, vclLangText("CONFIGURATION", "nsk-data.name"),
           quietly([&] { return vclFromCp1252(HeaderValue("nsk-data.name")); }));

    // The picture is scaled to fill this rectangle whatever the size of the window, so the rows
    // below can keep their fixed places.
    p.drawImage(QRect(QPoint(X(0.05), Y(0.33)), QPoint(X(0.95), Y(0.76))), graph);
    // The axes' unit, as the main graph names it.
    p.drawText(QRect(QPoint(X(0.05), Y(0.76)), QPoint(X(0.95), Y(0.776))),
               Qt::AlignRight | Qt::AlignTop, vclLangText("MAIN_PANEL", "GRAPH_UNIT"));

    line(Y(0.78), Lang("max_textmsg") + ":");
    ConArea area(vq4graph_->GetContour(FieldName(field)));
    // The conversion is applied to the local area and must come before GetMaxDistances, as the
    // graph holds the contour in converted form.
    vq4graph_->ConAreaTransWithFaktor(area, true);
    double front = 0, left = 0, right = 0;
    area.GetMaxDistances(front, left, right);
    // No decimals are printed; the value is rounded, so 1234.6 appears as 1235.
    const auto mm = [](double v) { return QString::number(v, 'f', 0); };
    // The left distance is a distance, not the x coordinate of the field's left edge.
    line(Y(0.798), Lang("max_front") + ": " + mm(front) + "     " + Lang("max_left") + ": " +
                       mm(std::fabs(left)) + "     " + Lang("max_right") + ": " +
                       mm(std::fabs(right)));

    // Range lists: four groups to a line.
    int y = Y(0.834);
    // Prints a heading and then the text, broken after every fourth closing bracket: ten groups
    // give rows of 4, 4 and 2. The position y is shared between the calls, so each list starts
    // where the one before it ended.
    const auto ranges = [&](const char* heading, const std::string& text, bool stepAfter) {
        // An empty list prints no heading either and leaves y alone, so the next list moves up
        // into its place.
        if (text.empty()) return;
        line(y, Lang(heading) + ":");
        y = int(y + 0.018 * PH);
        QString current;
        int groups = 0;
        for (char c : text) {
            // Converting byte by byte works because code page 1252 uses exactly one byte for each
            // character.
            current += vclFromCp1252(std::string(1, c));
            if (c == ')' && ++groups % 4 == 0) {
                line(y, current.trimmed());
                y = int(y + 0.018 * PH);
                current.clear();
            }
        }
        line(y, current.trimmed());
        y = int(y + 0.018 * PH);
        // One more step leaves a blank row between this list and the next.
        if (stepAfter) y = int(y + 0.018 * PH);
    };
    ranges("fadeout_areas", area.GetFadeOutSegmentText(), true);
    ranges("refcont_areas", area.GetRefcontSegmentText(), false);
}
