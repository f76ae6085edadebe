/*
 * Runs the field of the falling-blocks game. A player's move goes from TrsManager to its Position
 * or, for a turn, to the element. Remove first takes a snapshot and wipes the element off the
 * grid, then position or shape changes, and Collides tests the result. Draw or Land writes the
 * element back and reports the rectangle in which grid and snapshot differ, cell by cell, through
 * the event registry. That order matters, because the snapshot is the only record of what the view
 * showed before.
 */
#include "game/trs_manager.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

// ---- TrsElement ----

TrsElement::TrsElement(uint8_t color, const uint16_t* rows, uint16_t width, uint16_t rowCount,
                       uint16_t credits)
    : color_(color), credits_(credits) {
    for (uint16_t i = 0; i < rowCount; ++i) {
        std::vector<bool> row(width);
        // With width 3, a row value of 6 (binary 110) gives set, set, empty.
        for (uint16_t c = 0; c < width; ++c) row[c] = ((rows[i] >> (width - 1 - c)) & 1u) != 0;
        shape_.push_back(std::move(row));
    }
}

bool TrsElement::GetCell(int x, int y) const {
    if (y < 0 || x < 0 || y >= int(shape_.size()) || x >= int(shape_[y].size())) return false;
    return shape_[y][x];
}

void TrsElement::Turn(Shape turned) {
    std::swap(shape_, turned);
    // Without a manager, as for a prototype, the turn stands; otherwise the second swap brings the
    // old shape back.
    if (manager_ && manager_->Collides()) std::swap(shape_, turned);
}

void TrsElement::RotateLeft() {
    // New row k is old column W - 1 - k, read from the top down.
    const int w = GetWidth(), h = GetHeight();
    // Width and height change places: a shape 3 wide and 2 high gets 3 rows of 2 cells.
    Shape turned(w, std::vector<bool>(h));
    for (int k = 0; k < w; ++k)
        for (int r = 0; r < h; ++r) turned[k][r] = shape_[r][w - 1 - k];
    Turn(std::move(turned));
}

void TrsElement::RotateRight() {
    // New row k is old column k, read from the bottom up.
    const int w = GetWidth(), h = GetHeight();
    // For example, the rows X.. and XXX become XX, X. and X. here.
    Shape turned(w, std::vector<bool>(h));
    for (int k = 0; k < w; ++k)
        for (int r = 0; r < h; ++r) turned[k][r] = shape_[h - 1 - r][k];
    Turn(std::move(turned));
}

// ---- TrsManager::Position ----

void TrsManager::Position::MoveRight(uint16_t n) {
    if (!element_) return;
    // In a field 10 wide, an element 3 wide may step from column 6 to 7, but at 7 the sum 7 + 3 +
    // 1 exceeds 10.
    if (n == 0 || x_ + element_->GetWidth() + n > manager_.width_) return;
    manager_.Remove();
    x_ = uint16_t(x_ + n);
    if (manager_.Collides()) {
        // The old column must be back before Land, which fixes the element where the position
        // says.
        x_ = uint16_t(x_ - n);
        manager_.Land();
    } else {
        manager_.Draw();
    }
}

void TrsManager::Position::MoveLeft(uint16_t n) {
    if (!element_) return;
    if (n == 0 || x_ < n) return;
    manager_.Remove();
    x_ = uint16_t(x_ - n);
    if (manager_.Collides()) {
        x_ = uint16_t(x_ + n);
        manager_.Land();
    } else {
        manager_.Draw();
    }
}

void TrsManager::Position::MoveDown() {
    if (!element_) return;
    // In a field 20 high, an element 2 high still moves from row 17 to 18; at row 18 it lands.
    if (y_ + element_->GetHeight() < manager_.height_) {
        manager_.Remove();
        ++y_;
        if (!manager_.Collides()) {
            manager_.Draw();
            return;
        }
        --y_;
        manager_.Land();
    } else {
        // Resting on the bottom row.
        manager_.TakeSnapshot();
        manager_.Land();
    }
}

void TrsManager::Position::MoveUp(uint16_t n) {
    if (!element_) return;
    if (y_ < n) return;
    manager_.Remove();
    y_ = uint16_t(y_ - n);
    manager_.Draw();
}

void TrsManager::Position::SetElement(TrsElement* element) {
    element_ = element;
    x_ = 0;
    y_ = 0;
}

// ---- TrsManager ----

namespace {
// Each manager reports under a name of its own: two games open at once never share one
// registration, and a closed game's name goes with it.
std::string NextEventName() {
    static std::atomic<unsigned> serial{0};
    return "fallingblocks-changed#" + std::to_string(++serial);
}
}  // namespace

TrsManager::TrsManager(uint16_t width, uint16_t height)
    : width_(width), height_(height), registry_(GetEventHandler()), eventName_(NextEventName()) {
    Init();
}

TrsManager::~TrsManager() {
    registry_.Unregister(eventName_, &change_);
    Clear();
}

template <class Op>
void TrsManager::VisitElement(Op&& op) {
    // Clips the element's box to the field, so op never gets a cell outside the grid. It also gets
    // the box's empty cells, which is why the callers must look at the set flag or at fixed.
    const TrsElement* e = element_.get();
    if (!e) return;
    uint16_t y = position_.y_;
    for (int row = 0; row < e->GetHeight() && y < height_; ++row, ++y) {
        uint16_t x = position_.x_;
        for (int col = 0; col < e->GetWidth() && x < width_; ++col, ++x)
            if (!op(grid_[y][x], e->GetCell(col, row))) break;
    }
}

void TrsManager::Draw() {
    if (!element_) return;
    const uint8_t color = element_->GetColor();
    VisitElement([color](TrsField& cell, bool set) {
        // The element's box may overlap landed cells where its own shape is empty, so fixed cells
        // are left alone.
        if (!cell.fixed) cell = set ? TrsField(color) : TrsField();
        return true;
    });
    NotifyChanges();
}

void TrsManager::Remove() {
    if (!element_) return;
    // Must come before the wiping, or the cells the element leaves would be missing from the next
    // report.
    TakeSnapshot();
    VisitElement([](TrsField& cell, bool) {
        if (!cell.fixed) cell = TrsField();
        return true;
    });
}

void TrsManager::Land() {
    if (!element_) return;
    const uint8_t color = element_->GetColor();
    VisitElement([color](TrsField& cell, bool set) {
        if (!cell.fixed) cell = set ? TrsField(color) : TrsField();
        if (set) cell.fixed = true;
        return true;
    });
    element_.reset();
    // The position holds a plain pointer to the element just freed, so it is cleared at once.
    position_.SetElement(nullptr);
    DeleteFullRows();
    NotifyChanges();
    // Comes after the report, which still needs the old snapshot. The next SetElement finds no
    // element, so its Remove takes no snapshot and its Draw compares with this one.
    TakeSnapshot();
}

// Looks at fixed cells only, so the falling element's own drawn cells don't count. Parts outside
// the field are ignored; the callers check the borders themselves.
bool TrsManager::Collides() const {
    const TrsElement* e = element_.get();
    if (!e) return false;
    const int x0 = position_.x_, y0 = position_.y_;
    for (int row = 0; row < e->GetHeight() && y0 + row < height_; ++row)
        for (int col = 0; col < e->GetWidth() && x0 + col < width_; ++col)
            if (e->GetCell(col, row) && grid_[y0 + row][x0 + col].fixed) return true;
    return false;
}

void TrsManager::DeleteFullRows() {
    Grid kept;
    Grid fresh;
    for (auto& row : grid_) {
        const bool full =
            std::all_of(row.begin(), row.end(), [](const TrsField& c) { return c.fixed; });
        if (full) {
            fresh.emplace_back(width_);
            ++deleted_;
        } else {
            kept.push_back(std::move(row));
        }
    }
    // The empty rows go on top and the kept ones follow in their old order. With rows 18 and 19 of
    // 20 full, old row 17 ends up as row 19.
    fresh.insert(fresh.end(), std::make_move_iterator(kept.begin()),
                 std::make_move_iterator(kept.end()));
    grid_ = std::move(fresh);
}

TrsManager::Area TrsManager::ChangedArea() const {
    // Starts inside out, so the first differing cell sets all four edges.
    Area a{width_, height_, 0, 0};
    bool any = false;
    for (uint16_t y = 0; y < grid_.size() && y < snapshot_.size(); ++y)
        for (uint16_t x = 0; x < grid_[y].size() && x < snapshot_[y].size(); ++x)
            if (!(grid_[y][x] == snapshot_[y][x])) {
                any = true;
                a.x1 = std::min(a.x1, x);
                a.y1 = std::min(a.y1, y);
                a.x2 = std::max(a.x2, x);
                a.y2 = std::max(a.y2, y);
            }
    // Without a difference the area is the whole field, so a draw that changes nothing reports
    // every cell.
    if (!any) return {0, 0, uint16_t(width_ - 1), uint16_t(height_ - 1)};
    return a;
}

void TrsManager::NotifyArea(const Area& area) {
    if (width_ == 0 || height_ == 0) return;
    // Both ends are inclusive and unchanged cells inside are reported too: changes at (3, 0) and
    // (4, 2) give six reports.
    for (uint16_t y = area.y1; y <= area.y2; ++y)
        for (uint16_t x = area.x1; x <= area.x2; ++x) {
            // The registered event points at change_, so it has to be filled before firing.
            change_ = {x, y, CellAt(x, y)};
            registry_.Fire(eventName_);
        }
}

void TrsManager::Init() {
    // Appends rows, so the grid must be empty: called from the constructor or after Clear.
    for (uint16_t y = 0; y < height_; ++y) grid_.emplace_back(width_);
    snapshot_ = grid_;
    gameOver_ = false;
    deleted_ = 0;
    credits_ = 0;
}

void TrsManager::Clear() {
    element_.reset();
    position_.SetElement(nullptr);
    grid_.clear();
    snapshot_.clear();
}

void TrsManager::Restart() {
    Clear();
    Init();
    // Grid and snapshot are equal after Init, so the full area is given directly. The size check
    // keeps 0 - 1 from wrapping to 65535.
    if (width_ > 0 && height_ > 0) NotifyArea({0, 0, uint16_t(width_ - 1), uint16_t(height_ - 1)});
}

const TrsField& TrsManager::CellAt(uint16_t x, uint16_t y) const {
    if (y >= grid_.size() || x >= grid_[y].size())
        throw std::runtime_error("given position exceeds bounds");
    return grid_[y][x];
}

void TrsManager::RegisterChangeCallback(ChangeCallback callback) {
    // The address of change_ is also what the destructor passes to Unregister. A second callback
    // is ignored, as the name is already taken.
    registry_.Register(ChangeEvent(eventName_, callback, &change_));
}

void TrsManager::SetElement(const TrsElement& prototype) {
    if (gameOver_) return;
    Remove();
    element_ = std::make_unique<TrsElement>(prototype);
    element_->SetManager(this);
    // Puts the element at (0, 0), which Collides needs for its test below. Credits are given on
    // placing, not on landing, and not for the element that ends the game.
    position_.SetElement(element_.get());
    if (Collides())
        gameOver_ = true;
    else
        credits_ = uint16_t(credits_ + element_->GetCredits());
    Draw();
}

void TrsManager::StepDown() {
    if (!gameOver_) position_.MoveDown();
}

void TrsManager::Drop() {
    // Game over leaves the last element placed, so this check keeps it from moving on. Otherwise
    // the loop ends because each step goes down a row or lands, and Land frees the element.
    if (gameOver_) return;
    while (element_) position_.MoveDown();
}

void TrsManager::MoveLeft() {
    if (!gameOver_) position_.MoveLeft(1);
}

void TrsManager::MoveRight() {
    if (!gameOver_) position_.MoveRight(1);
}

void TrsManager::RotateLeft() {
    Rotate(false);
}

void TrsManager::RotateRight() {
    Rotate(true);
}

void TrsManager::Rotate(bool clockwise) {
    if (gameOver_ || !element_) return;
    Remove();
    const TrsElement before = *element_;
    const uint16_t x = position_.x_, y = position_.y_;
    if (clockwise)
        element_->RotateRight();
    else
        element_->RotateLeft();
    // A turned shape that sticks out of the field moves back inside. The shift is made here,
    // against the one snapshot taken above, so the cells the old shape left are reported too;
    // and a shifted shape that would cover a fixed cell is turned back instead of landing
    // half outside the field.
    const int overRight = position_.x_ + element_->GetWidth() - width_;
    const int overBottom = position_.y_ + element_->GetHeight() - height_;
    // False when the turned shape is larger than the field, since the shift would then pass 0. A
    // bar turned 4 wide at column 8 of 10 gives overRight 2 and moves to column 6.
    const bool fits = overRight <= position_.x_ && overBottom <= position_.y_;
    if (fits && overRight > 0) position_.x_ = uint16_t(position_.x_ - overRight);
    if (fits && overBottom > 0) position_.y_ = uint16_t(position_.y_ - overBottom);
    // Turn tested the shape at the old position only, so the shifted one is tested again.
    if (!fits || Collides()) {
        *element_ = before;
        position_.x_ = x;
        position_.y_ = y;
    }
    Draw();
}
