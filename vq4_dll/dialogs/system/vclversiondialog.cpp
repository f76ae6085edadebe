#include "dialogs/system/vclversiondialog.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "dialogs/game/vclfallingblocksdialog.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "foundation/startup.h"
#include "foundation/version_file.h"

namespace {

const char* const kSection = "VERSION_DIALOG";

// Both texts are read as UTF-8 when they are shown.
struct Credit {
    const char* role;
    const char* person;
};
// The people behind the program; fixed here, not in the language files.
const Credit kCredits[12] = {
    {"VQ4 Projektleiter", "Henrik Albers (Tarvo)"},
    {"VQ4 Softwareentwicklung", "Mira Castell (Tarvo)"},
    {"VQ4 Hardwareentwicklung", "Jonas Ebeling (Tarvo)"},
    {"VQ4 Konfigurationsprogramm", "Lea Finkbeiner (Tarvo)"},
    {"VQ4 Konfigurationsprogramm", "Tomasz Gorski (Tarvo)"},
    {"VQ4 Softwareentwicklung", "Ines Hallmann (Tarvo)"},
    {"VQ4 Hardwareentwicklung", "Piet Jansen (Tarvo)"},
    {"VQ4 Hardwareentwicklung", "Karin Lorenz (Tarvo)"},
    {"VQ4 Softwareentwicklung", "David Moreau (Tarvo)"},
    {"VQ4 Projektleitung", "Sabine Neumeier (Tarvo)"},
    {"VQ4 Konfigurationsprogramm", "Olaf Petersen (Tarvo)"},
    {"VQ4 Produktmanagement", "Ruth Sommer (Tarvo)"},
};

QFrame* Panel(QWidget* parent, const char* name, int x, int y, int w, int h, bool sunken) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(x, y, w, h);
    if (sunken) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// A label that fills its panel.
QLabel* Fill(QFrame* panel, const char* name, bool bold, bool wrap, Qt::Alignment align) {
    QLabel* label = vclPanelLabel(panel, name, align, 2);
    label->setWordWrap(wrap);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// The built-in program icon: a scanner with its fan of beams.
QPixmap ProgramIcon() {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 0, 170));
    // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock, so 180
    // * 16 is the upper half. The circle's centre lies at y = 6 + 15 = 21, and the part of the
    // rectangle below the 32-pixel edge is never painted.
    p.drawPie(QRectF(1, 6, 30, 30), 0, 180 * 16);
    // Drawn after the fan so that the body covers its middle.
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(10, 17, 12, 12), 2, 2);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QRectF(13.5, 19.5, 5, 5));
    return icon;
}

// English names as the compiler writes them, whatever the system language; the position in the
// array plus one is the month number.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The library's build text ("DLL: Mmm dd yyyy hh:mm:ss", the compiler's date and time) as the
// language's word for the library and its date format; any other text as it is.
QString LibraryBuildText(const std::string& build) {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const std::regex& form =
        *new std::regex(R"(DLL: ([A-Z][a-z]{2}) +(\d{1,2}) (\d{4}) (\d\d):(\d\d):(\d\d))");
    std::smatch m;
    // The whole text has to match, so anything before or after the pattern sends it back
    // unchanged. A day below ten is padded with a blank, as in "Mar  5", which the " +" accepts.
    if (!std::regex_match(build, m, form)) return vclFromCp1252(build);
    const auto month = std::find(std::begin(kMonths), std::end(kMonths), m[1].str());
    // "Mar" is found at index 2 and becomes month 3. An unknown name such as "Xyz" passes the
    // pattern but yields 12 + 1 = 13, an invalid date that the next test turns away. The pattern
    // limits the numbers to four digits, so std::stoi can neither fail nor overflow here.
    const QDateTime built(
        QDate(std::stoi(m[3]), int(month - std::begin(kMonths)) + 1, std::stoi(m[2])),
        QTime(std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])));
    if (month == std::end(kMonths) || !built.isValid()) return vclFromCp1252(build);
    return vclLangText(kSection, "dll_version_label_") + " " +
           built.toString(vclLangText(kSection, "dll_date_format_"));
}

}  // namespace

void VersionIconLabel::mousePressEvent(QMouseEvent* event) {
    // Passes on both the button that caused this press and the set of buttons held down, since the
    // receiver tests the two.
    emit MouseDown(event->button(), event->buttons(), event->modifiers());
    QLabel::mousePressEvent(event);
}

TVersionDialog::TVersionDialog(QWidget* owner, const std::string& configDir,
                               const std::string& dllVersion, const std::string& pictureFile)
    : VclDialogBase(owner, "src\\vclversiondialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      config_dir_(configDir),
      dll_version_(dllVersion),
      picture_file_(pictureFile) {
    setObjectName("VersionDialog");
    setFixedSize(377, 346);

    main_panel_ = Panel(this, "main_panel_", 10, 10, 356, 277, false);
    application_icon_panel_ = Panel(main_panel_, "application_icon_panel_", 11, 7, 325, 63, false);
    auto* row = new QHBoxLayout(application_icon_panel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    aplication_icon_image_ = new VersionIconLabel(application_icon_panel_);
    aplication_icon_image_->setObjectName("aplication_icon_image_");
    aplication_icon_image_->setFixedSize(32, 63);
    aplication_icon_image_->setAlignment(Qt::AlignCenter);
    aplication_icon_image_->setPixmap(ProgramIcon());
    free_panel_ = new QFrame(application_icon_panel_);
    free_panel_->setObjectName("free_panel_");
    free_panel_->setFixedWidth(21);
    program_label_ = new QLabel(application_icon_panel_);
    program_label_->setObjectName("program_label_");
    program_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    program_label_->setWordWrap(true);
    QFont title = program_label_->font();
    title.setBold(true);
    title.setPixelSize(17);
    program_label_->setFont(title);
    row->addWidget(aplication_icon_image_);
    row->addWidget(free_panel_);
    // The stretch factor gives the label all the width that the two fixed columns leave.
    row->addWidget(program_label_, 1);

    const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    version_panel_ = Panel(main_panel_, "version_panel_", 70, 69, 267, 31, false);
    version_label_ = Fill(version_panel_, "version_label_", true, false, leftTop);
    dll_version_panel_ = Panel(main_panel_, "dll_version_panel_", 70, 108, 267, 41, false);
    dll_version_label_ = Fill(dll_version_panel_, "dll_version_label_", true, true, leftTop);
    copyright_panel_ = Panel(main_panel_, "copyright_panel_", 70, 167, 267, 41, false);
    copyright_label_ = Fill(copyright_panel_, "copyright_label_", false, true, leftTop);
    cvi_panel_ = Panel(main_panel_, "cvi_panel_", 20, 217, 316, 40, true);
    cvi_label_ = Fill(cvi_panel_, "cvi_label_", false, true, Qt::AlignCenter);

    // Has the same rectangle as main_panel_, so hiding one and showing the other swaps the page in
    // place.
    prg_panel_ = Panel(this, "prg_panel_", 10, 10, 356, 277, false);
    prg_thema_panel_ = Panel(prg_panel_, "prg_thema_panel_", 10, 69, 336, 31, true);
    prg_thema_label_ = Fill(prg_thema_panel_, "prg_thema_label_", true, true, Qt::AlignCenter);
    prg_title_panel_ = Panel(prg_panel_, "prg_title_panel_", 10, 108, 336, 51, true);
    prg_title_label_ = Fill(prg_title_panel_, "prg_title_label_", false, true, Qt::AlignCenter);

    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(132, 305, 109, 28);
    ok_button_->setDefault(true);

    programers_timer_ = new QTimer(this);
    programers_timer_->setObjectName("programers_timer_");
    programers_timer_->setInterval(2000);

    main_panel_->show();
    // A child hidden explicitly stays hidden when the window is shown; otherwise both panels would
    // appear on top of each other.
    prg_panel_->hide();
    // Needs all the labels, the OK button and the icon panel's fixed widths, so it comes after
    // they are created.
    SetTexts();

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(aplication_icon_image_, &VersionIconLabel::MouseDown, this,
            [this](Qt::MouseButton b, Qt::MouseButtons all, Qt::KeyboardModifiers keys) {
                Handle([&] { aplication_icon_image_MouseDown(b, all, keys); });
            });
    connect(programers_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { programers_timer_Timer(); }); });
}

// Deleting in the body runs the game's destructor while this dialog's members still exist;
// children left to the base class are destroyed after them. A deleted child leaves its parent's
// list, so it is not deleted twice.
TVersionDialog::~TVersionDialog() {
    // The current game goes first; older ones go with the dialog as its children.
    delete game_.data();
}

void TVersionDialog::SetTexts() {
    const std::string path = Startup::ResolveProgramRelative(
        config_dir_ + "\\" + LangReader::GetText(kSection, "info_filename_"));
    std::ifstream file(path, std::ios::binary);
    MscSaveIStream data(file, true);
    const std::vector<std::string> texts = mscReadQuotedTexts(data);

    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("ok"));
    for (QLabel* l :
         {program_label_, version_label_, dll_version_label_, copyright_label_, cvi_label_})
        l->clear();
    program_label_->setText(vclLangHeadline("MAIN_PANEL"));
    // The name may break between its words, never inside one ("VQ4-" at a line end): a word
    // longer than the line makes the font smaller.
    QFont title = program_label_->font();
    // Starts again from the full size, so that a font shrunk for an earlier name does not carry
    // over.
    title.setPixelSize(17);
    // Taken from the fixed widths, 325 - 32 - 21 = 272 pixels, because the label itself may not
    // have been laid out yet.
    const int room =
        application_icon_panel_->width() - aplication_icon_image_->width() - free_panel_->width();
    // The size carries over from word to word: if the first needs 15, the next is measured from 15
    // downwards. In the end all words fit, or the size has reached the floor of 10, where a very
    // long word may still be too wide.
    for (const QString& word : program_label_->text().split(' ', Qt::SkipEmptyParts))
        while (title.pixelSize() > 10 && QFontMetrics(title).horizontalAdvance(word) > room)
            title.setPixelSize(title.pixelSize() - 1);
    program_label_->setFont(title);
    dll_version_label_->setText(LibraryBuildText(dll_version_));
    cvi_label_->setText(vclLangText(kSection, "cvi_label_"));
    if (!texts.empty()) version_label_->setText(vclFromCp1252(texts[0]));
    QString copyright;
    if (texts.size() >= 2) copyright = vclFromCp1252(texts[1]) + " ";
    if (texts.size() >= 3) copyright += "\n" + vclFromCp1252(texts[2]);
    copyright_label_->setText(copyright);
    prg_thema_label_->clear();
    prg_title_label_->clear();

    // An unreadable picture leaves the built-in icon.
    if (!picture_file_.empty()) {
        // load() reports a bad picture by returning false; the catch covers exceptions thrown on
        // the way, so the dialog opens in both cases. The picture is not scaled to the label.
        try {
            QPixmap picture;
            if (picture.load(
                    QString::fromStdString(Startup::ResolveProgramRelative(picture_file_))))
                aplication_icon_image_->setPixmap(picture);
        } catch (...) {
        }
    }
}

void TVersionDialog::ok_button_Click() {
    close();
}

void TVersionDialog::aplication_icon_image_MouseDown(Qt::MouseButton button,
                                                     Qt::MouseButtons buttons,
                                                     Qt::KeyboardModifiers keys) {
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    // All three keys must be down: Shift and Ctrl without Alt give a mask that differs from all.
    // Further modifiers, such as the keypad flag, are masked out and do no harm.
    if (button != Qt::LeftButton || !(buttons & Qt::LeftButton) || (keys & all) != all) return;
    main_panel_->hide();
    prg_panel_->show();
    programers_timer_->start();
    // Called once directly so that a credit appears at once instead of after the first 2000 ms.
    programers_timer_Timer();
    // The dialog is the parent and so owns the game; game_ keeps track of the newest one, and a
    // further click opens another beside it.
    auto* game = new TVclFallingBlocksDialog(this);
    game_ = game;
    game->show();
}

void TVersionDialog::programers_timer_Timer() {
    // The index counts from 1, and 0 means that no credit has been shown yet.
    if (credit_index_ == 0) credit_index_ = 1;
    const Credit& c = kCredits[credit_index_ - 1];
    prg_thema_label_->setText(QString::fromUtf8(c.role));
    prg_title_label_->setText(QString::fromUtf8(c.person));
    // Moves on after showing: index 1 shows kCredits[0] and leaves 2, index 12 shows kCredits[11]
    // and returns to 1. The 12 has to match the length of kCredits, or entries would be skipped or
    // read past the end.
    credit_index_ = credit_index_ >= 12 ? 1 : uint16_t(credit_index_ + 1);
}
