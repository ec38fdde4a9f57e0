/*
 * Lets the layout rules read and change a real window through the GridLayoutTarget interface. Each
 * call finds the grid, builds a short-lived adapter and passes it on with the window's
 * `p_initproperties`.
 */
#include "knih/forms/gridlayout.h"

#include <QHeaderView>
#include <QTableView>

#include "knih/core/services.h"
#include "knih/forms/logic/gridlayout.h"
#include "knih/settings/variables.h"
#include "knih/ui/fbase.h"
#include "knih/ui/finit.h"

namespace zelvar::knih {

namespace {

// Borrows the window and the grid for one call and owns neither.
class WidgetGridLayout : public GridLayoutTarget {
public:
    WidgetGridLayout(FBase& window, QTableView* grid) : window_(window), grid_(grid) {}

    QString windowName() const override { return window_.windowName(); }
    QString layoutFile(const QString& settingName) const override {
        return window_.memstanice(settingName);
    }
    int height() const override { return window_.height(); }
    int width() const override { return window_.width(); }
    void setHeight(int height) override { window_.resize(window_.width(), height); }
    void setWidth(int width) override { window_.resize(width, window_.height()); }
    int columnCount() const override {
        // Zero stands for a missing grid or model. The column methods below use the grid
        // unchecked, so callers must stay under this count.
        return grid_ && grid_->model() ? grid_->model()->columnCount() : 0;
    }
    int columnWidth(int column) const override { return grid_->columnWidth(column); }
    int columnOrder(int column) const override {
        // Qt counts visual positions from 0, the layout from 1: the leftmost column has order 1.
        return grid_->horizontalHeader()->visualIndex(column) + 1;
    }
    void setColumnWidth(int column, int width) override { grid_->setColumnWidth(column, width); }
    void setColumnOrder(int column, int position) override {
        QHeaderView* header = grid_->horizontalHeader();
        // moveSection() takes visual indexes: a column shown at index 4 and wanted at position 2
        // is moved from 4 to 1. The sections between shift by one, so the order of several calls
        // matters.
        header->moveSection(header->visualIndex(column), position - 1);
    }
    void relayout() override {
        // resize() has already run the window's resize handling; what is left is the centre.
        centreWindow(&window_);
    }

private:
    FBase& window_;
    QTableView* grid_;
};

}  // namespace

QTableView* layoutGrid(FBase& window) {
    if (auto* grid = window.findChild<QTableView*>(QStringLiteral("Grid1"))) return grid;
    return window.findChild<QTableView*>();
}

void restoregrid(FBase& window, const QString& name, const QString& mode) {
    WidgetGridLayout target(window, layoutGrid(window));
    knih::restoregrid(target, window.p_initproperties, name, mode);
}

void savegrid(FBase& window, const QString& mode) {
    WidgetGridLayout target(window, layoutGrid(window));
    try {
        knih::savegrid(target, window.p_initproperties, mode);
    } catch (const SettingsWriteError& e) {
        messages().error(QStringLiteral("Nastavení sloupců seznamu se nepodařilo uložit: ") +
                         QString::fromStdString(e.what()));
    }
}

}  // namespace zelvar::knih
