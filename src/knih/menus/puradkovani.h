// The window `puradkovani`: renumbers the rows `radek` of an open table of the caller's set of
// tables (renumber.h) with a progress bar and the progress in its caption, and closes itself
// when the numbers are written, so the call returns after the work.
//
//   WindowFactory::instance().open("puradkovani",
//       {"pokladna", "radek", toValue(Condition::equals("pokladna", cislo)), false}, list);
//
// Arguments: alias, order, condition (a condition as toValue gives it; empty: every row),
// keep numbers. The set is the one of the first framework window up the parent chain that has
// one. A failure is shown once and nothing is written.
#pragma once

#include "knih/ui/fbase.h"

class QFrame;
class QLineEdit;

namespace zelvar::knih {

inline const QString kPuradkovaniCaption = QStringLiteral("Přepočet řádkování seznamu položek");

class Puradkovani : public FBase {
    Q_OBJECT

public:
    explicit Puradkovani(QWidget* parent = nullptr);

    // The captions shown while working, in order (for the user's eye and for tests).
    const QStringList& shownCaptions() const { return shown_; }

protected:
    bool init(const WindowRequest& request) override;

private:
    void showProgress(int k, int n);

    QLineEdit* ramek_ = nullptr;
    QFrame* sloupec_ = nullptr;
    QStringList shown_;
};

void registerMenusWindows();

}  // namespace zelvar::knih
