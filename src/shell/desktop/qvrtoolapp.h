// The main toolbar `qvrtoolapp`: a fixed row of large buttons (picture above caption) with the
// filler `CntVypln` behind them; it cannot be closed or moved. Each button runs its action of
// `ToolbarActions`; the three company-bound buttons are shown by `updateButtons`.
#pragma once

#include <QToolBar>

#include "shell/desktop/toolbar.h"

class QToolButton;

namespace zelvar::shell::desktop {

class Qvrtoolapp : public QToolBar {
    Q_OBJECT
public:
    Qvrtoolapp(ToolbarActions& actions, QWidget* parent = nullptr);

    QToolButton* button(const QString& name) const;
    QWidget* filler() const { return filler_; }
    // Shows CRM, Úkoly and E-Shop as the company's letters say.
    void updateButtons(const CompanyContext& company);
    // The button's picture: bitm/toolbar/<name>.png, the ikony override, or one drawn for it.
    static QIcon picture(const ToolbarButton& button, const QString& programDir);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeUnderlines();

    ToolbarActions& actions_;
    QWidget* filler_;
};

}  // namespace zelvar::shell::desktop
