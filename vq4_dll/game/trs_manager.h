#pragma once

// The model of the falling-blocks game behind the version dialog: a field of cells, one
// falling element at a time, landing, removal of full rows, two counters and game over. Every
// changed cell is reported through a named event of the library's registry, so the view only
// repaints what changed. Knows nothing of windows; used from one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/event_handler.h"

// One cell: colour 0 is empty, 1 to 7 the colour of the element that occupies it.
struct TrsField {
    uint8_t color = 0;
    bool fixed = false;  // part of a landed element

    TrsField() = default;
    explicit TrsField(uint8_t c) : color(c) {}
    TrsField(uint8_t c, bool f) : color(c), fixed(f) {}
    bool operator==(const TrsField&) const = default;
};

class TrsManager;

// A falling element or a prototype. Row 0 of the shape is the top row, cell 0 the leftmost.
class TrsElement {
  public:
    // Row i has `width` cells; cell c of row i is bit (width - 1 - c) of rows[i], so the
    // highest used bit is the leftmost cell.
    TrsElement(uint8_t color, const uint16_t* rows, uint16_t width, uint16_t rowCount,
               uint16_t credits);

    uint16_t GetWidth() const { return shape_.empty() ? 0 : uint16_t(shape_.front().size()); }
    uint16_t GetHeight() const { return uint16_t(shape_.size()); }
    uint8_t GetColor() const { return color_; }
    uint16_t GetCredits() const { return credits_; }
    // False outside the shape.
    bool GetCell(int x, int y) const;

    // Quarter turns, counter-clockwise and clockwise. In a manager, a turn that would cover a
    // fixed cell is taken back.
    void RotateLeft();
    void RotateRight();

    void SetManager(TrsManager* manager) { manager_ = manager; }
    TrsManager* GetManager() const { return manager_; }

  private:
    using Shape = std::vector<std::vector<bool>>;
    void Turn(Shape turned);

    uint8_t color_;
    Shape shape_;
    TrsManager* manager_ = nullptr;
    uint16_t credits_;
};

class TrsManager {
  public:
    // One change report: the cell now at (x, y).
    struct ChangeEventParam {
        uint16_t x = 0;
        uint16_t y = 0;
        TrsField field;
    };
    using ChangeCallback = void (*)(const ChangeEventParam&);
    using ChangeEvent = EventHandler::Event<ChangeCallback, const ChangeEventParam&>;

    // Where the falling element stands: column of its left edge, row of its top edge.
    class Position {
      public:
        explicit Position(TrsManager& manager) : manager_(manager) {}
        // Each does nothing while no element is placed; moves that cannot be made are refused.
        void MoveRight(uint16_t n);
        void MoveLeft(uint16_t n);
        void MoveDown();
        void MoveUp(uint16_t n);
        // Places the element (or none) at the top left corner.
        void SetElement(TrsElement* element);

        uint16_t GetX() const { return x_; }
        uint16_t GetY() const { return y_; }
        TrsElement* GetElement() const { return element_; }

      private:
        friend class TrsManager;
        uint16_t x_ = 0;
        uint16_t y_ = 0;
        TrsElement* element_ = nullptr;
        TrsManager& manager_;
    };

    // An empty field; reports nothing.
    TrsManager(uint16_t width, uint16_t height);
    // Ends the manager's registration, so its event never fires into a destroyed manager.
    ~TrsManager();
    TrsManager(const TrsManager&) = delete;
    TrsManager& operator=(const TrsManager&) = delete;

    // The player's moves; all ignored during game over.
    void SetElement(const TrsElement& prototype);
    void StepDown();
    void Drop();
    void MoveLeft();
    void MoveRight();
    void RotateLeft();
    void RotateRight();
    // A new, empty game; reports every cell.
    void Restart();

    uint16_t GetCredits() const { return credits_; }
    uint16_t GetDeleted() const { return deleted_; }
    bool HasElement() const { return element_ != nullptr; }
    bool IsGameOver() const { return gameOver_; }
    uint16_t GetWidth() const { return grid_.empty() ? 0 : uint16_t(grid_.front().size()); }
    uint16_t GetHeight() const { return uint16_t(grid_.size()); }
    const Position& GetPosition() const { return position_; }
    const TrsElement* GetElement() const { return element_.get(); }

    // Subscribes the view to this manager's change reports.
    void RegisterChangeCallback(ChangeCallback callback);
    const std::string& GetEventName() const { return eventName_; }
    // The report every change fills before it fires; a view tells its own manager by it.
    const ChangeEventParam& GetChange() const { return change_; }

    // std::runtime_error "given position exceeds bounds" outside the grid.
    const TrsField& CellAt(uint16_t x, uint16_t y) const;
    // A set shape cell of the falling element lies on a fixed cell.
    bool Collides() const;

  private:
    friend class Position;
    using Grid = std::vector<std::vector<TrsField>>;
    struct Area {
        uint16_t x1, y1, x2, y2;
    };

    template <class Op>
    void VisitElement(Op&& op);
    void Draw();
    void Remove();
    void Land();
    void TakeSnapshot() { snapshot_ = grid_; }
    void DeleteFullRows();
    Area ChangedArea() const;
    void NotifyArea(const Area& area);
    void NotifyChanges() { NotifyArea(ChangedArea()); }
    void Init();
    void Clear();
    void Rotate(bool clockwise);

    uint16_t width_;
    uint16_t height_;
    Grid grid_;
    Grid snapshot_;
    std::unique_ptr<TrsElement> element_;
    Position position_{*this};
    uint16_t deleted_ = 0;
    uint16_t credits_ = 0;
    EventHandler& registry_;
    ChangeEventParam change_;
    std::string eventName_;
    bool gameOver_ = false;
};
