/*
 * Connects the list export and the column totals to real windows. exportGrid completes a request
 * from the window and its grid, then gives listExport two hooks that open windows by name through
 * the factory, so both names must be registered beforehand. The column-count dialog answers
 * through its window result, while the file export finds its rows through a ScopedExportSource.
 * Grid columns are first converted to ListColumn, which the export and the totals both work on.
 */
#include "knih/export/ui/exportwindows.h"

#include <QFileDialog>
#include <QShowEvent>
#include <algorithm>
#include <numeric>

#include "knih/controls/spin.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

constexpr int kMargin = 12;
constexpr int kLineHeight = 22;
constexpr int kSpinWidth = 60;  // three digits
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// Holds the installed save question for the whole program; it is empty until setExportFileQuestion
// fills it.
AskSaveFile& fileQuestion() {
    static AskSaveFile ask;
    return ask;
}

std::optional<QString> askWithDialog(QWidget* parent, const SaveFileQuestion& q) {
    QFileDialog dialog(parent, QStringLiteral("Export"), q.folder);
    // The prompt set as the file name label relies on Qt's own dialog; a native one may ignore it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::FileName, q.prompt);
    QStringList filters;
    for (const QString& t : q.types) filters << t + QStringLiteral(" (*.") + t + u')';
    dialog.setNameFilters(filters);
    if (!q.types.isEmpty()) dialog.setDefaultSuffix(q.types.first());
    // Keeps the suffix in step with the chosen type. filters and q.types share their indexes: with
    // xlsx and csv, choosing "csv (*.csv)" is index 1 and sets csv. Capturing q and dialog by
    // reference works because exec runs within this function.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &q, filters](const QString& f) {
                         const qsizetype i = filters.indexOf(f);
                         if (i >= 0) dialog.setDefaultSuffix(q.types.at(i));
                     });
    dialog.selectFile(q.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

void registerExportWindows() {
    WindowFactory& f = WindowFactory::instance();
    f.registerWindow(QStringLiteral("export"), [](QWidget* parent) { return new Export(parent); });
    f.registerWindow(QStringLiteral("exportsloupce"),
                     [](QWidget* parent) { return new Exportsloupce(parent); });
}

// --- exportsloupce ---

Exportsloupce::Exportsloupce(QWidget* parent)
    : EditDialog(QStringLiteral("exportsloupce"), parent) {
    setWindowTitle(kExportsloupceCaption);
    ftitle = kExportsloupceCaption;
    prompt_ = new QLabel(kExportsloupcePrompt, this);
    prompt_->setObjectName(QStringLiteral("Lbl1"));
    spin_ = new Spin(this);
    spin_->setObjectName(QStringLiteral("SpiPocet"));
    // Holds until init knows the number of columns.
    spin_->setRange(1, 1);
    last_ = new QLabel(this);
    last_->setObjectName(QStringLiteral("LblSloupec"));
    cmdUlozit()->setText(QStringLiteral("&OK"));
    cmdZpet()->setText(QStringLiteral("&Zpět"));

    const int promptWidth = prompt_->sizeHint().width();
    // Wide enough for the prompt, the gap of 6 and the spin box between two margins, but at least
    // 340.
    const int width = std::max(2 * kMargin + promptWidth + 6 + kSpinWidth, 340);
    prompt_->setGeometry(kMargin, kMargin, promptWidth, kLineHeight);
    spin_->setGeometry(kMargin + promptWidth + 6, kMargin, kSpinWidth, kLineHeight);
    last_->setGeometry(kMargin, kMargin + kLineHeight + 8, width - 2 * kMargin, kLineHeight);
    const int buttons = kMargin + 2 * kLineHeight + 22;
    cmdUlozit()->setGeometry(width / 2 - kButtonWidth - 4, buttons, kButtonWidth, kButtonHeight);
    cmdZpet()->setGeometry(width / 2 + 4, buttons, kButtonWidth, kButtonHeight);
    resize(width, buttons + kButtonHeight + kMargin);

    connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { follow(v); });
}

bool Exportsloupce::init(const WindowRequest& request) {
    // Cleared first, so closing without OK leaves no number, which exportGrid reads as cancelled.
    setResult(Value());
    QObject* given = request.args.isEmpty() ? nullptr : request.args.first().object.data();
    if (auto* grid = qobject_cast<CGrid*>(given))
        captions_ = gridCaptionsInDisplayOrder(*grid);
    else if (auto* list = qobject_cast<ExportColumnList*>(given))
        captions_ = list->captions;
    // Without columns there is no valid range, so the dialog is not set up.
    if (captions_.isEmpty()) return false;
    spin_->setRange(1, int(captions_.size()));
    spin_->setValue(int(captions_.size()));
    // Needed for a single column: the value is already 1 from the constructor, so valueChanged
    // does not fire and the label would stay empty.
    follow(spin_->value());
    return true;
}

// Positions count from 1 and the list from 0: position 3 shows captions_.at(2). A position out of
// range shows an empty name.
void Exportsloupce::follow(int position) {
    const QString caption =
        position >= 1 && position <= captions_.size() ? captions_.at(position - 1) : QString();
    last_->setText(kExportsloupceLast + u'"' + caption + u'"');
}

void Exportsloupce::showEvent(QShowEvent* e) {
    EditDialog::showEvent(e);
    // Set after the base class has handled the event, so that its handling can't move the focus
    // away again.
    cmdUlozit()->setFocus();
}

void Exportsloupce::ulozit() {
    setResult(Decimal(spin_->value()));
    close();
}

// --- export ---

void setExportFileQuestion(AskSaveFile ask) { fileQuestion() = std::move(ask); }

// The returned question keeps the bare parent pointer, so it must be asked while that widget still
// exists.
AskSaveFile exportFileQuestion(QWidget* parent) {
    if (fileQuestion()) return fileQuestion();
    return [parent](const SaveFileQuestion& q) { return askWithDialog(parent, q); };
}

Export::Export(QWidget* parent) : FBase(QStringLiteral("export"), parent) {}

// The whole export happens here, while the window is being opened. The opener must have set the
// current export source beforehand, and it must stay set until this returns. The outcome is stored
// before release().
bool Export::init(const WindowRequest& request) {
    ExportServices services;
    services.askFile = exportFileQuestion(parentWidget());
    outcome_ = exportFile(currentExportSource(), request.arg(0), services);
    release();
    return true;
}

// --- what the list window calls ---

QStringList gridCaptionsInDisplayOrder(const CGrid& grid) {
    QStringList out;
    for (const ListColumn& c : inDisplayOrder(gridColumns(grid))) out << c.caption;
    return out;
}

std::vector<ListColumn> gridColumns(const CGrid& grid) {
    std::vector<ListColumn> out;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const GridColumn& g = grid.column(i);
        ListColumn c;
        c.caption = g.caption;
        c.controlSource = g.controlSource;
        if (g.expression) {
            // Copied, so the stored function does not refer to the grid's column. The wrapper
            // presents a row and its table as the GridRow the grid's expressions expect.
            ColumnExpression e = g.expression;
            c.expression = [e](const Cursor::RowData& row, const TableDef& table) {
                return e(GridRow(row, table));
            };
        }
        // The vector itself is in the grid's index order; inDisplayOrder sorts by this position.
        c.position = grid.columnOrder(i);
        out.push_back(std::move(c));
    }
    return out;
}

ListExportOutcome exportGrid(FBase& window, CGrid& grid, ListExportRequest request) {
    // Holds the rows for the whole call, since the request carries just a bare pointer to them. If
    // the grid has no rows and the request names none, source stays null and listExport returns
    // Failed.
    std::shared_ptr<Cursor> rows = grid.cursorModel()->cursor();
    if (!request.set) request.set = window.dataSession() ? window.dataSession() : grid.dataSet();
    if (!request.source) request.source = rows.get();
    if (request.columns.empty()) request.columns = gridColumns(grid);
    if (request.windowName.isEmpty()) request.windowName = window.windowName();
    if (request.caption.isEmpty()) request.caption = window.windowTitle();
    if (request.useraccess.isEmpty()) request.useraccess = window.p_useraccess;

    ListExportHooks hooks;
    hooks.askColumnCount = [&grid, &window](const std::vector<ListColumn>&) -> std::optional<int> {
        const WindowResult r =
            WindowFactory::instance().open(QStringLiteral("exportsloupce"), {&grid}, &window);
        // Any result other than a number, such as the empty one left by Zpět, means cancelled.
        if (typeOf(r.value) != ValueType::Number) return std::nullopt;
        return int(numberOf(r.value).toInt64());
    };
    hooks.exportFile = [&window](const ExportSource& source, const QString& name) {
        // Must live across open(), because the export window reads the current source in its init.
        ScopedExportSource current(source);
        WindowFactory::instance().open(QStringLiteral("export"), {name}, &window);
    };
    return listExport(request, hooks);
}

void sumagridGrid(const CGrid& grid) {
    const std::shared_ptr<Cursor> rows = grid.cursorModel()->cursor();
    if (!rows) return;
    sumagrid(*rows, gridColumns(grid));
}

}  // namespace zelvar::knih
