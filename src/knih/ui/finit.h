// The set-up member `Finit` every base window carries: on creation it records the window's
// size, enters the window in the list of open windows, styles the grid of a list window and
// scales the window by the user's zoom; on destruction it takes the window out of the list and,
// in SQL mode, lets the window beneath refresh the view a closing list may have changed.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zelvar::knih {

class FBase;

// Centres a window on its parent window, or on the screen when it has none.
void centreWindow(QWidget* window);

class FInit {
public:
    explicit FInit(FBase* owner) : owner_(owner) {}

    // The window's size as last laid out (after zoom) and its position at creation.
    int p_width = 0;
    int p_height = 0;
    int p_top = 0;
    int p_left = 0;

    // Run by the window before its own initialisation, and when it is destroyed. Both do
    // nothing while the process has no list of open windows (`def_globvari` has not run).
    void Init();
    void Destroy();
    bool registered() const { return registered_; }

    // Scales the window and its controls by `factor` (see the zoom rules).
    void resizezelvar(double factor);
    // Scales the index-th control of the container being scaled by the running resizezelvar.
    void resizezelvar1(int index);

    // Grid1 of a list window: black text on the current row; a grid at font size 9 becomes
    // read-only at font size 8 with centred headers.
    static void styleListGrid(QWidget* grid);

private:
    void scaleContainer(QWidget* container, bool descendIntoPages);
    void scalePageFrame(QWidget* pageFrame, int heightBefore);
    QWidget* controlAt(int index) const;

    FBase* owner_;
    bool registered_ = false;
    bool destroyed_ = false;
    double factor_ = 1.0;                 // of the running resizezelvar
    QList<QPointer<QWidget>> container_;  // controls of the container being scaled
};

}  // namespace zelvar::knih
