/*
 * Plays a falling-blocks game in a window, with the rules left to TrsManager and only drawing,
 * keys and timing done here. A 500 ms timer moves the current element down and, once there is
 * none, places the one shown in the preview and picks another. Keys go from the grid through its
 * KeyDown signal to the manager. Field changes come back through one static callback, which finds
 * the right window in the list of open games and recolours single cells. The window must therefore
 * be in that list while its manager reports changes, and it leaves the list in its destructor.
 */
#include "dialogs/game/vclfallingblocksdialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "dialogs/system/vcltext.h"

namespace {

constexpr int kGap = 20;
constexpr int kColumnWidth = 110;

// Every open game window; a change report finds its window by the manager it came from.
std::vector<TVclFallingBlocksDialog*>& OpenGames() {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static std::vector<TVclFallingBlocksDialog*>& games =
        *new std::vector<TVclFallingBlocksDialog*>;
    return games;
}

// Each entry of rows is a bit mask of one row of the shape, with width bits in use; color is an
// index for ColorOf, where 0 stands for an empty cell.
struct Prototype {
    uint8_t color;
    std::vector<uint16_t> rows;
    uint16_t width;
    uint16_t credits;
};

// For example, {7, 2} with width 3 is 111 above 010, three cells and the middle one, and {15} with
// width 4 is a bar of four. The colour indexes 1 to 7 are each used once and need a case in
// ColorOf.
const Prototype kPrototypes[] = {
    {4, {7, 4}, 3, 3},  {2, {7, 1}, 3, 3}, {1, {15}, 4, 2},   {5, {6, 3}, 3, 10},
    {6, {3, 6}, 3, 10}, {3, {3, 3}, 2, 5}, {7, {7, 2}, 3, 5},
};

// A panel "<name>_panel_" at the running top with a caption "<name>_label_" and a sunken
// value "<name>_text_" below it; the running top moves past it.
QFrame* CounterPanel(QWidget* form, const QString& name, const QString& caption, int left, int& top,
                     QLabel*& label, QLabel*& text) {
    // The caller's label and text pointers are filled in through the reference parameters. Each
    // panel moves top by 44 + 20 = 64, so the credit panel sits at 0, the deleted panel at 64 and
    // the preview at 128.
    auto* panel = new QFrame(form);
    panel->setObjectName(name + "_panel_");
    panel->setGeometry(left, top, kColumnWidth, 44);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label = new QLabel(caption, panel);
    label->setObjectName(name + "_label_");
    text = new QLabel("0", panel);
    text->setObjectName(name + "_text_");
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(text);
    top += panel->height() + kGap;
    return panel;
}

}  // namespace

// ---- FallingBlocksGrid ----

FallingBlocksGrid::FallingBlocksGrid(QWidget* parent) : QWidget(parent), cells_(kColumns * kRows) {
    setFixedSize(kColumns * kCell, kRows * kCell);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    std::fill(cells_.begin(), cells_.end(), GridColor());
    // No tab stop: the window gives it the focus itself.
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget. It does,
    // because the fixed size is exactly kColumns by kRows cells.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Cells are stored row by row, at y * kColumns + x. The position is not checked here; PaintCell
// does that before it calls.
void FallingBlocksGrid::SetCell(int x, int y, const QColor& color) {
    QColor& cell = cells_[y * kColumns + x];
    // An unchanged colour causes no repaint, which keeps a full refresh such as FormPaint cheap.
    if (cell == color) return;
    cell = color;
    update(x * kCell, y * kCell, kCell, kCell);
}

void FallingBlocksGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            painter.fillRect(x * kCell, y * kCell, kCell, kCell, cells_[y * kColumns + x]);
}

// Only the keys the game uses are turned into KeyDown and accepted; others take Qt's normal way to
// the parent widget.
void FallingBlocksGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            emit KeyDown(event->key());
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// ---- TVclFallingBlocksDialog ----

TVclFallingBlocksDialog::TVclFallingBlocksDialog(QWidget* owner)
    : VclDialogBase(owner, "src\\vclfallingblocksdialog.cpp",
                    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMaximizeButtonHint),
      manager_(
          std::make_unique<TrsManager>(FallingBlocksGrid::kColumns, FallingBlocksGrid::kRows)) {
    setObjectName("VclFallingBlocksDialog");
    // The grid takes the keys itself; Escape must reach it rather than close the form.
    SetKeyPreview(false);
    // next_ points into this vector, so nothing may be added or removed after the constructor, or
    // the pointer would dangle.
    for (const Prototype& p : kPrototypes)
        elements_.emplace_back(p.color, p.rows.data(), p.width, uint16_t(p.rows.size()), p.credits);

    grid_panel_ = new QFrame(this);
    grid_panel_->setObjectName("grid_panel_");
    area_grid_ = new FallingBlocksGrid(grid_panel_);
    area_grid_->setObjectName("area_grid_");
    area_grid_->move(0, 0);
    const int gridWidth = area_grid_->width();
    const int gridHeight = area_grid_->height();
    grid_panel_->setGeometry(0, 0, gridWidth, gridHeight);

    const int left = gridWidth + kGap;
    int top = 0;
    credit_panel_ = CounterPanel(this, "credit", vclLangText("GAME_DIALOG", "credit_label_"), left,
                                 top, credit_label_, credit_text_);
    deleted_panel_ = CounterPanel(this, "deleted", vclLangText("GAME_DIALOG", "deleted_label_"),
                                  left, top, deleted_label_, deleted_text_);

    previous_panel_ = new QFrame(this);
    previous_panel_->setObjectName("previous_panel_");
    previous_panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    previous_panel_->setGeometry(left, top, kColumnWidth, 72);
    previous_label_ = new QLabel(vclLangText("GAME_DIALOG", "previous_label_"), previous_panel_);
    previous_label_->setObjectName("previous_label_");
    previous_label_->setGeometry(6, 4, kColumnWidth - 12, 18);
    previous_image_ = new QLabel(previous_panel_);
    previous_image_->setObjectName("previous_image_");
    // Empty at first; PaintPreview gives the label the size of the picture it shows.
    previous_image_->setGeometry(6, 26, 0, 0);
    top += previous_panel_->height() + kGap;

    restart_button_ = new QPushButton(vclLangText("GAME_DIALOG", "restart_button_"), this);
    restart_button_->setObjectName("restart_button_");
    restart_button_->setGeometry(left, top, kColumnWidth, 28);
    // Without focus the button cannot take the arrow keys and Space away from the grid when it is
    // clicked.
    restart_button_->setFocusPolicy(Qt::NoFocus);

    setWindowTitle(vclLangHeadline("GAME_DIALOG"));
    // The height follows the taller side, the grid or the column ending with the 28 pixel button,
    // plus a margin of 10.
    setFixedSize(gridWidth + kColumnWidth + kGap + 10, std::max(gridHeight, top + 28) + 10);

    update_timer_ = new QTimer(this);
    update_timer_->setObjectName("update_timer_");
    update_timer_->setInterval(500);
    connect(update_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { update_timer_Timer(); }); });
    connect(area_grid_, &FallingBlocksGrid::KeyDown, this,
            [this](int key) { Handle([this, key] { area_grid_KeyDown(key); }); });
    connect(restart_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { restart_button_Click(); }); });

    // The callback is a static function without a window argument, which is why the list of open
    // games is needed. Both are set up before the timer starts, so the first step already finds
    // its window.
    manager_->RegisterChangeCallback(OnFieldChanged);
    OpenGames().push_back(this);
    // Mixes the low 32 bits of the clock with a random value, so that each window gets its own
    // sequence of elements.
    random_.seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 std::random_device{}());
    update_timer_->start();
}

// The body runs before the members are destroyed, so a change reported while manager_ goes away no
// longer finds this window.
TVclFallingBlocksDialog::~TVclFallingBlocksDialog() {
    update_timer_->stop();
    std::erase(OpenGames(), this);
}

void TVclFallingBlocksDialog::OnFieldChanged(const TrsManager::ChangeEventParam& change) {
    // The window is recognised by the address of the change record, not by its content. This works
    // only while the manager passes its own record by reference; a copy would match no window.
    for (TVclFallingBlocksDialog* game : OpenGames())
        if (&game->manager_->GetChange() == &change)
            game->PaintCell(game->ColorOf(change.field.color), change.x, change.y);
}

QColor TVclFallingBlocksDialog::ColorOf(uint8_t index) const {
    switch (index) {
        case 0:
            return area_grid_->GridColor();
        case 1:
            return QColor(255, 0, 0);
        case 2:
            return QColor(0, 128, 0);
        case 3:
            return QColor(255, 255, 0);
        case 4:
            return QColor(0, 0, 255);
        case 5:
            return QColor(128, 0, 128);
        case 6:
            return QColor(128, 128, 0);
        case 7:
            return QColor(255, 0, 255);
        default:
            // An index without a colour of its own is drawn grey rather than left out.
            return QColor(128, 128, 128);
    }
}

void TVclFallingBlocksDialog::PaintCell(const QColor& color, int x, int y) {
    // Changes outside the visible field are dropped, since SetCell would otherwise write outside
    // its vector or into another row.
    if (x < 0 || y < 0 || x >= FallingBlocksGrid::kColumns || y >= FallingBlocksGrid::kRows) return;
    area_grid_->SetCell(x, y, color);
}

void TVclFallingBlocksDialog::PaintPreview(const TrsElement* element) {
    // Without a next element, as before the first timer tick, the label stays as it is.
    if (!element) return;
    constexpr int c = FallingBlocksGrid::kCell;
    // The picture is just as large as the element: a bar of 4 by 1 cells gives 4 * c by c pixels.
    QPixmap picture(c * element->GetWidth(), c * element->GetHeight());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < element->GetHeight(); ++y)
        for (int x = 0; x < element->GetWidth(); ++x)
            if (element->GetCell(x, y))
                painter.fillRect(x * c, y * c, c, c, ColorOf(element->GetColor()));
    // The painter must let go of the pixmap before the label takes it over.
    painter.end();
    previous_image_->resize(picture.size());
    previous_image_->setPixmap(picture);
}

void TVclFallingBlocksDialog::PickNext() {
    // The modulo needs a non-empty vector. Picks are independent of each other, so the same shape
    // can come twice in a row.
    next_ = &elements_[random_() % elements_.size()];
}

void TVclFallingBlocksDialog::ShowCounters() {
    credit_text_->setText(QString::number(manager_->GetCredits()));
    deleted_text_->setText(QString::number(manager_->GetDeleted()));
}

// next_ is null on the first tick and after a restart, so it is filled before anything uses it.
// While an element is still falling after the step, the tick ends there. Otherwise the previewed
// element is placed first and only then the next one picked, so that the preview always announces
// what really comes.
void TVclFallingBlocksDialog::update_timer_Timer() {
    if (!next_) PickNext();
    manager_->StepDown();
    if (manager_->HasElement()) return;
    manager_->SetElement(*next_);
    PickNext();
    PaintPreview(next_);
    // Apart from a restart, the counters are refreshed only here, so new credits appear when the
    // next element enters.
    ShowCounters();
}

// Up and Down rotate in opposite directions, and Space drops the element. New elements are placed
// only by the timer, so after a drop the next one waits for a tick.
void TVclFallingBlocksDialog::area_grid_KeyDown(int key) {
    switch (key) {
        case Qt::Key_Escape:
            close();
            break;
        case Qt::Key_Space:
            manager_->Drop();
            break;
        case Qt::Key_Left:
            manager_->MoveLeft();
            break;
        case Qt::Key_Up:
            manager_->RotateRight();
            break;
        case Qt::Key_Right:
            manager_->MoveRight();
            break;
        case Qt::Key_Down:
            manager_->RotateLeft();
            break;
        default:
            break;
    }
}

void TVclFallingBlocksDialog::restart_button_Click() {
    manager_->Restart();
    // Discards the announced element, so the next tick picks a new one; the timer itself keeps
    // running through the restart.
    next_ = nullptr;
    ShowCounters();
    area_grid_->setFocus();
}

void TVclFallingBlocksDialog::FormShow() {
    // The grid accepts focus by click only, so it has to be given the focus here for the keys to
    // work at once.
    area_grid_->setFocus();
}

// Brings the grid in line with the manager's field in one pass, without relying on the single
// change reports.
void TVclFallingBlocksDialog::FormPaint() {
    for (uint16_t y = 0; y < FallingBlocksGrid::kRows; ++y)
        for (uint16_t x = 0; x < FallingBlocksGrid::kColumns; ++x)
            PaintCell(ColorOf(manager_->CellAt(x, y).color), x, y);
    PaintPreview(next_);
}

void TVclFallingBlocksDialog::showEvent(QShowEvent* event) {
    // The base class handles the event first; then the field is drawn and the grid takes the
    // focus, each time the window is shown.
    VclDialogBase::showEvent(event);
    Handle([this] {
        FormPaint();
        FormShow();
    });
}
