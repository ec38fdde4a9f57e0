// The progress window `term`: a message, a bar and a percentage. Callers report progress as
// often as they like; only a change of the whole percent redraws, and at 100 the window waits
// a second (a key ends the wait) and closes itself. The owner deletes it.
#pragma once

#include <QWidget>

#include "knih/core/value.h"

class QFrame;
class QLabel;

namespace zelvar::knih {

class Term : public QWidget {
    Q_OBJECT

public:
    explicit Term(QWidget* parent = nullptr);

    // Shows `message` (anything that is not text counts as empty), sets the bar to 0 and shows
    // the window unless `noshow`.
    void Init(const Value& message = {}, bool noshow = false);
    // Replaces the message; the label grows by one line height per wrapped line at 50
    // characters (the window grows with it).
    void setmessage(const Value& message);
    void updatebar(double percent);

    // Whether the user can move the window: its caption then shows the progress too.
    bool movable = true;

    int nlastpercent = -1;
    int norigformheight = 0;
    int noriglabelheight = 0;

    QLabel* lblmessage() const { return lblmessage_; }
    QLabel* lblpercent() const { return lblpercent_; }
    QFrame* shpthermbar() const { return shpthermbar_; }
    QFrame* shp3dthermborder() const { return shp3dthermborder_; }
    // How many times updatebar redrew the window.
    int redraws() const { return redraws_; }

private:
    void layoutBelowMessage();

    QLabel* lblmessage_;
    QFrame* shp3dborder_;
    QFrame* shp3dthermborder_;
    QFrame* shpthermbar_;
    QLabel* lblpercent_;
    int barTop_ = 0;
    int redraws_ = 0;
};

}  // namespace zelvar::knih
