#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "dialogs/system/vcldialogbase.h"
#include "game/trs_manager.h"

// The field of the game: 10 x 20 cells of 12 pixels, painted from the colours the change
// reports give it. It takes no selection; its keys go to the game window.
class FallingBlocksGrid : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 20;
    static constexpr int kCell = 12;

    explicit FallingBlocksGrid(QWidget* parent);
    void SetCell(int x, int y, const QColor& color);
    QColor CellColor(int x, int y) const { return cells_[y * kColumns + x]; }
    QColor GridColor() const { return palette().color(QPalette::Base); }

  signals:
    void KeyDown(int key);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::vector<QColor> cells_;
};

// The hidden game of the version dialog: a field, the credits and deleted-row counters, a
// preview of the next element and a restart button. A 500 ms timer makes the element fall;
// the arrow keys move and turn it, the space bar drops it, Escape hides the window (the game
// runs on unseen). Its texts are fixed in the program.
class TVclFallingBlocksDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TVclFallingBlocksDialog(QWidget* owner);
    ~TVclFallingBlocksDialog() override;

    QFrame* grid_panel_;
    FallingBlocksGrid* area_grid_;
    QFrame* credit_panel_;
    QLabel* credit_label_;
    QLabel* credit_text_;
    QFrame* deleted_panel_;
    QLabel* deleted_label_;
    QLabel* deleted_text_;
    QFrame* previous_panel_;
    QLabel* previous_label_;
    QLabel* previous_image_;
    QPushButton* restart_button_;
    QTimer* update_timer_;

    void update_timer_Timer();
    void area_grid_KeyDown(int key);
    void restart_button_Click();
    void FormShow();
    void FormPaint();

    void PaintCell(const QColor& color, int x, int y);
    void PaintPreview(const TrsElement* element);
    QColor ColorOf(uint8_t index) const;

    const TrsManager& GetManager() const { return *manager_; }
    const TrsElement* GetNextElement() const { return next_; }
    const std::vector<TrsElement>& GetElements() const { return elements_; }
    // The game draws from a generator of its own, seeded from the clock; tests fix the seed.
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    static void OnFieldChanged(const TrsManager::ChangeEventParam& change);
    void PickNext();
    void ShowCounters();

    std::unique_ptr<TrsManager> manager_;
    std::vector<TrsElement> elements_;
    const TrsElement* next_ = nullptr;
    std::mt19937 random_;
};
