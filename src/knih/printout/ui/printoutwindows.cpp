/*
 * Puts Qt windows on the print outputs: a save dialog that picks the export target, and a window
 * that edits the print parameters and the e-mail texts of the reports. `installPrintOutput`
 * connects them, and `settings` depends on the window name it registers. An export goes from the
 * file choice to `exportToFile`, whose outcome decides whether the print dialog closes. In the
 * parameter window, `init` loads the text table into a grid, `recnos_` ties each grid row to its
 * stored record, and `ulozit` writes the differences back through the cursor that `init` opened.
 */
#include "knih/printout/ui/printoutwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih::printout {

// Puts the last used format first, because a file dialog preselects its first filter. With "PDF"
// remembered the list starts "PDF (*.pdf);;HTML (*.html);;MHT (*.mht)".
QString exportFilter(const QString& rememberedExtension) {
    QStringList formats{QStringLiteral("html"), QStringLiteral("mht"), QStringLiteral("pdf"),
                        QStringLiteral("doc"), QStringLiteral("xls")};
    const QString first = rememberedExtension.toLower();
    // An empty or unlisted extension is not found, so the default order stays and nothing foreign
    // gets into the filter.
    if (formats.removeOne(first)) formats.prepend(first);
    QStringList filters;
    for (const QString& f : formats)
        filters << f.toUpper() + QStringLiteral(" (*.") + f + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// The result tells the print dialog whether it may close: false keeps it open. A cancelled choice
// gives false; a failed PDF job still gives true, while a failed DOC gives false.
bool PrintOutputUi::exportReport(const print::OutputRequest& request) {
    const print::WorkstationSettings w = print::readWorkstationSettings();
    const QString name = request.args.p_sestava + documentPart(request.args.p_doklad);
    // A remembered folder may have been deleted or sit on a missing drive, so the home folder
    // stands in.
    const QString folder = QDir(w.p_exportdir).exists() ? w.p_exportdir : QDir::homePath();
    const QString filter = exportFilter(w.p_exportext);
    QString chosen;
    // A file dialog can change the working directory of the process, so it is noted here and put
    // back before the export runs, whether or not a file was chosen.
    const QString previous = QDir::currentPath();
    // An installed `chooseFile` replaces the dialog. Its path is taken as given; only the dialog
    // branch adds an extension.
    if (chooseFile) {
        chosen = chooseFile(folder, name, filter);
    } else {
        QFileDialog dialog(qobject_cast<QWidget*>(request.window), QStringLiteral("Název souboru:"),
                           folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(name);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().first();
            if (QFileInfo(chosen).suffix().isEmpty()) {
                const QString f = dialog.selectedNameFilter();
                const qsizetype dot = f.indexOf(QStringLiteral("*."));
                // Cuts the extension out of the chosen filter. In "PDF (*.pdf)" the "*." is at 5
                // and the size is 11, so mid(7, 3) gives "pdf"; the 3 taken off covers "*." and
                // the closing bracket.
                if (dot >= 0) chosen += QLatin1Char('.') + f.mid(dot + 2, f.size() - dot - 3);
            }
        }
    }
    QDir::setCurrent(previous);
    if (chosen.isEmpty()) return false;  // cancelled: the dialog stays as it was
    if (exportToFile(request, chosen)) return true;
    // A format without a writer stops the export with the dialog open; a failed job closes it.
    const Format f = formatOf(QFileInfo(chosen).suffix());
    return f == Format::Pdf || f == Format::Html || f == Format::Mht;
}

void PrintOutputUi::settings(const print::OutputRequest& request) {
    WindowFactory::instance().open(QStringLiteral("TiskParametry"), {},
                                   qobject_cast<QWidget*>(request.window));
}

TiskParametry::TiskParametry(QWidget* parent) : FApp(QStringLiteral("TiskParametry"), parent) {
    ftitle = QStringLiteral("Nastavení tisku");
    setWindowTitle(QStringLiteral("Parametry tisku"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    upozorneni_ =
        new QCheckBox(QStringLiteral("Upozornit na opakovaný tisk a odeslání dokladu"), this);
    upozorneni_->setObjectName(QStringLiteral("ChbUpozorneniOpakovanyReport"));
    upozorneni_->setProperty("valueType", QStringLiteral("L"));
    layout->addWidget(upozorneni_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Datová příloha e-mailu faktury"), this));
    datovaPriloha_ = new QComboBox(this);
    datovaPriloha_->setObjectName(QStringLiteral("CobDatovaPriloha"));
    datovaPriloha_->setProperty("valueType", QStringLiteral("C"));
    datovaPriloha_->addItems(
        {QStringLiteral("ZADNA"), QStringLiteral("XML_ZELVAR"), QStringLiteral("ISDOC")});
    row->addWidget(datovaPriloha_);
    layout->addLayout(row);
    datovaPrilohaText_ = new QCheckBox(
        QStringLiteral("Připojit k textu e-mailu návod k importu datové přílohy"), this);
    datovaPrilohaText_->setObjectName(QStringLiteral("ChbDatovaPrilohaText"));
    datovaPrilohaText_->setProperty("valueType", QStringLiteral("L"));
    // Default for the hint; it is set before `init` restores the stored form.
    datovaPrilohaText_->setChecked(true);
    layout->addWidget(datovaPrilohaText_);
    layout->addWidget(new QLabel(QStringLiteral("Texty e-mailů sestav"), this));
    texty_ = new QTableWidget(0, 3, this);
    texty_->setObjectName(QStringLiteral("GrdTextyTisk"));
    texty_->setHorizontalHeaderLabels({QStringLiteral("Sestavy (složka,formát)"),
                                       QStringLiteral("Předmět"), QStringLiteral("Text")});
    texty_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(texty_);
    auto* buttons = new QHBoxLayout;
    auto* pridat = new QPushButton(QStringLiteral("&Přidat"), this);
    auto* odstranit = new QPushButton(QStringLiteral("&Odstranit"), this);
    auto* ulozit = new QPushButton(QStringLiteral("&Uložit"), this);
    auto* zpet = new QPushButton(QStringLiteral("&Zpět"), this);
    ulozit->setObjectName(QStringLiteral("CmdUlozit"));
    buttons->addWidget(pridat);
    buttons->addWidget(odstranit);
    buttons->addStretch();
    buttons->addWidget(ulozit);
    buttons->addWidget(zpet);
    layout->addLayout(buttons);
    // The stored row of each grid row follows the grid's own inserts and removals.
    connect(texty_->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // 0 marks a grid row that has no stored record yet. The insert runs inside
                // `insertRow`, so the entry already exists when that call returns, and `init`
                // relies on this.
                for (int r = first; r <= last; ++r) recnos_.insert(r, 0);
            });
    connect(texty_->model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Taking out grid row 1 turns 7, 9, 12 into 7, 12. Nothing is deleted from the
                // table yet; `ulozit` later finds record 9 missing and removes it.
                recnos_.remove(first, last - first + 1);
            });
    connect(pridat, &QPushButton::clicked, this, [this] { texty_->insertRow(texty_->rowCount()); });
    connect(odstranit, &QPushButton::clicked, this, [this] {
        if (texty_->currentRow() >= 0) texty_->removeRow(texty_->currentRow());
    });
    connect(ulozit, &QPushButton::clicked, this, [this] {
        // `this->` is needed because the local button `ulozit` hides the method of that name. The
        // window stays open when saving fails.
        if (this->ulozit()) close();
    });
    connect(zpet, &QPushButton::clicked, this, &QWidget::close);
}

// Gives false when the text table cannot be opened, after showing the error.
bool TiskParametry::init(const WindowRequest&) {
    saverestorevariablesxml(QStringLiteral("RESTORE_FORM"), {}, QStringLiteral("TiskParametry"));
    auto c = set_.use(kTableTextyTisk);
    if (!c.ok()) {
        messages().info(c.error().message);
        return false;
    }
    Cursor& t = *c.value();
    for (t.first(); !t.atEnd(); t.next()) {
        const int r = texty_->rowCount();
        texty_->insertRow(r);
        texty_->setItem(r, 0, new QTableWidgetItem(t.text(QStringLiteral("modul"))));
        texty_->setItem(r, 1, new QTableWidgetItem(t.text(QStringLiteral("predmet"))));
        texty_->setItem(r, 2, new QTableWidgetItem(t.text(QStringLiteral("text"))));
        // Replaces the 0 that the insert handler has just put there with the real record number.
        recnos_[r] = t.recno();
    }
    return true;
}

// Works in three steps on the open cursor: update or append from the grid, delete the records the
// grid no longer holds, then commit. It needs a successful `init`, which opens the table.
bool TiskParametry::ulozit() {
    Cursor& t = set_.cursor(kTableTextyTisk);
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* i = texty_->item(r, c);
        // A cell nobody has filled has no item at all, so a null pointer here means empty text.
        return i ? i->text() : QString();
    };
    QList<qint64> kept;
    for (int r = 0; r < texty_->rowCount(); ++r) {
        const QList<std::pair<QString, Value>> values{
            {QStringLiteral("modul"), Value(cell(r, 0).trimmed())},
            {QStringLiteral("predmet"), Value(cell(r, 1))},
            {QStringLiteral("text"), Value(cell(r, 2))}};
        // A row with a known record is updated even if its pattern was emptied. If the record can
        // no longer be found, the row falls through and is appended as new.
        if (recnos_.value(r) > 0 && t.goTo(recnos_.value(r))) {
            for (const auto& [field, value] : values)
                if (DbError e = t.set(field, value)) {
                    messages().info(e.message);
                    return false;
                }
            kept << recnos_.at(r);
        } else if (!cell(r, 0).trimmed().isEmpty()) {
            if (DbError e = t.appendRow(values)) {
                messages().info(e.message);
                return false;
            }
        }
    }
    // The record numbers are collected first and deleted afterwards, so deleting does not disturb
    // the walk through the cursor. With 7, 9, 12 stored and 7, 12 kept, only 9 is removed.
    QList<qint64> removed;
    for (t.first(); !t.atEnd(); t.next())
        if (t.recno() > 0 && !kept.contains(t.recno())) removed << t.recno();
    for (qint64 r : removed)
        if (t.goTo(r)) t.remove();
    // All rows in one transaction.
    const CommitResult result = t.commit();
    if (!result.ok()) {
        messages().info(result.error.message);
        return false;
    }
    // Reached only after a successful commit, so a table error leaves the form settings unsaved.
    // An exception becomes a message and keeps the window open.
    try {
        saverestorevariablesxml(QStringLiteral("SAVE_FORM"), {}, QStringLiteral("TiskParametry"));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Call before the print dialog needs its outputs.
void installPrintOutput() {
    print::setPrintOutputHandler(std::make_shared<PrintOutputUi>());
    setPartnerPicker([](const print::OutputRequest& request) {
        const WindowResult r = WindowFactory::instance().open(
            QStringLiteral("adresy"), {QStringLiteral("SELECT"), QString()},
            qobject_cast<QWidget*>(request.window));
        // The picked key comes back as text.
        return textOf(r.value);
    });
    WindowFactory::instance().registerWindow(QStringLiteral("TiskParametry"), [](QWidget* parent) {
        auto* w = new TiskParametry(parent);
        // Blocks the other windows of the application while the parameters are open.
        w->setWindowModality(Qt::ApplicationModal);
        return w;
    });
}

}  // namespace zelvar::knih::printout
