#pragma once
// TDBNavigator: the navigator bar of a grid, a row of buttons acting on the
// grid's dataset: first, prior, next, last, insert, delete, edit, post,
// cancel, refresh. Each grid shows the set its page gives it. Buttons are
// enabled as the dataset's state allows (post and cancel only while a record
// is pending, and so on). Delete asks "Delete record?" first. The buttons
// take no keyboard focus, so pressing one does not leave the grid.

#include <QWidget>
#include <cstdint>

class QPushButton;
class TDataGrid;

enum TNavigateButton : uint32_t {
    nbFirst = 1u << 0,
    nbPrior = 1u << 1,
    nbNext = 1u << 2,
    nbLast = 1u << 3,
    nbInsert = 1u << 4,
    nbDelete = 1u << 5,
    nbEdit = 1u << 6,
    nbPost = 1u << 7,
    nbCancel = 1u << 8,
    nbRefresh = 1u << 9,
};
using TNavigateButtons = uint32_t;

inline constexpr TNavigateButtons kNavigateAll = (1u << 10) - 1;
inline constexpr TNavigateButtons kNavigateMoves = nbFirst | nbPrior | nbNext | nbLast;

class TDBNavigator : public QWidget {
    Q_OBJECT

  public:
    TDBNavigator(const QString& name, TDataGrid* grid, TNavigateButtons buttons,
                 QWidget* parent = nullptr);

    // Presses a button as the user would (tests, keyboard shortcuts).
    void Press(TNavigateButton button);
    QPushButton* Button(TNavigateButton button) const;
    TNavigateButtons VisibleButtons() const { return buttons_; }
    // Re-evaluates which buttons are enabled.
    void UpdateButtons();

  private:
    void Act(TNavigateButton button);

    TDataGrid* grid_;
    TNavigateButtons buttons_;
    QPushButton* buttonWidgets_[10] = {};
};
