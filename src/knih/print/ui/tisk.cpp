/*
 * Runs the print dialog over the report table current when it opens. `init` takes the table, the
 * arguments and the stored settings, fills the printers and then the layouts, and either leaves
 * the dialog ready for the user or, in a batch state, does the work at once and releases it.
 * Preview and printing share `render`; printing a document runs `printRecord`, then `output`, then
 * `archiveCopies`, and a failure in one step skips the later ones. `appState().g_tiskblok` carries
 * the batch state from one document to the next, while `printProcess()` holds the printer and the
 * copies.
 */
#include "knih/print/ui/tisk.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

#include "knih/access/auditsubject.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/designer/normalize.h"
#include "knih/designer/ui/designerwindow.h"
#include "knih/print/documentflags.h"
#include "knih/report/ui/preview.h"

namespace zelvar::knih::print {

namespace {

const QString kTitle = QStringLiteral("Nastavení tisku");
const QString kLblSestavy = QStringLiteral("Formát tiskové sestavy ");
const QString kTextKorekce = QStringLiteral(
    "Zapnuli jste tisk přes meziovladač, který zajistí korektní tisk diakritiky\r"
    "z programu ZELVAR na všech typech tiskáren.\r"
    "(Některé typy tiskáren nejsou kompatibilní s GDI standardem a bez meziovladače mohou\r"
    "chybně interpretovat tisk znaků s diakritikou.)\r"
    "Meziovladač nezapínejte pokud to není nutné - může způsobit v některých\r"
    "případech nekompletní tisk sestavy a větší časovou prodlevu při tisku.");

// A function-local static is built on first use, so a handler can be set at any time during
// start-up without depending on the initialisation order of other globals. The two slots below
// work the same way.
PreviewHandler& previewHandler() {
    static PreviewHandler handler;
    return handler;
}

DesignerRunner& designerRunner() {
    static DesignerRunner runner;
    return runner;
}

TiskParametrReader& parametrReader() {
    static TiskParametrReader reader;
    return reader;
}

// The comparison is exact and case-sensitive. A table outside these four gives `None`, and the
// audit entry is still written, with that kind.
AuditKind auditKind(const QString& table) {
    if (table == QLatin1String("fakvyst")) return AuditKind::FakturaVystavena;
    if (table == QLatin1String("objvyst")) return AuditKind::ObjednavkaVystavena;
    if (table == QLatin1String("objprij")) return AuditKind::ObjednavkaPrijata;
    if (table == QLatin1String("pokladna")) return AuditKind::Pokladna;
    return AuditKind::None;
}

}  // namespace

void setPreviewHandler(PreviewHandler handler) { previewHandler() = std::move(handler); }

// With a handler set the preview window is never built. Otherwise `exec` blocks, so the caller
// goes on only after the user has closed the preview.
void showPreview(std::shared_ptr<const report::Document> document) {
    if (previewHandler()) {
        previewHandler()(std::move(document));
        return;
    }
    report::ReportPreview preview(std::move(document));
    preview.setWindowTitle(QStringLiteral("ZELVAR - Účetní a evidenční systém"));
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

void setDesignerRunner(DesignerRunner runner) { designerRunner() = std::move(runner); }

void setTiskParametrReader(TiskParametrReader reader) { parametrReader() = std::move(reader); }

// Builds and connects the widgets only. The captions of the three main buttons, the printers and
// the layouts wait for `init`, because they depend on the batch state, the request and the stored
// settings.
Tisk::Tisk(QWidget* parent) : FApp(QStringLiteral("tisk"), parent) {
    ftitle = kTitle;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    grid->addWidget(new QLabel(QStringLiteral("Při tisku používat tento ovladač "), this), 0, 0);
    tiskarny_ = new QComboBox(this);
    tiskarny_->setObjectName(QStringLiteral("CobTiskarny"));
    tiskarny_->setToolTip(QStringLiteral("Voba tiskárny (Alt+V)"));
    grid->addWidget(tiskarny_, 0, 1);
    lokalni_ = new QCheckBox(QStringLiteral("Pouze lokální tiskárny"), this);
    lokalni_->setObjectName(QStringLiteral("ChbLokalniTiskarny"));
    lokalni_->setChecked(true);
    grid->addWidget(lokalni_, 1, 1);

    lblSestavy_ = new QLabel(kLblSestavy, this);
    grid->addWidget(lblSestavy_, 2, 0);
    sestavy_ = new QComboBox(this);
    sestavy_->setObjectName(QStringLiteral("CobSestavy"));
    sestavy_->setToolTip(QStringLiteral("Volba formátu tiskové sestavy (Alt+A)"));
    grid->addWidget(sestavy_, 2, 1);

    auto* rozsah = new QGroupBox(QStringLiteral("Rozsah tisku "), this);
    auto* r = new QHBoxLayout(rozsah);
    stranky_ = new QCheckBox(QStringLiteral("Stránky od"), rozsah);
    stranky_->setObjectName(QStringLiteral("ChbStranky"));
    lblOd_ = new QLabel(rozsah);  // the label of the start position in label mode
    lblOd_->hide();
    od_ = new QSpinBox(rozsah);
    do_ = new QSpinBox(rozsah);
    od_->setObjectName(QStringLiteral("TxtOd"));
    do_->setObjectName(QStringLiteral("TxtDo"));
    // Both boxes start disabled to match the unticked `stranky_`; its toggled handler below keeps
    // the two in step.
    for (QSpinBox* b : {od_, do_}) {
        b->setRange(1, 9999);
        b->setEnabled(false);
    }
    od_->setValue(1);
    do_->setValue(9999);
    lblDo_ = new QLabel(QStringLiteral("do"), rozsah);
    r->addWidget(stranky_);
    r->addWidget(lblOd_);
    r->addWidget(od_);
    r->addWidget(lblDo_);
    r->addWidget(do_);
    layout->addWidget(rozsah);

    auto* kopieRow = new QHBoxLayout;
    kopieRow->addWidget(new QLabel(QStringLiteral("Počet kopií"), this));
    kopie_ = new QSpinBox(this);
    kopie_->setObjectName(QStringLiteral("TxtKopie"));
    kopie_->setRange(1, 99999);
    kopieRow->addWidget(kopie_);
    korekce_ = new QCheckBox(QStringLiteral("Korekce tisku diakritiky"), this);
    korekce_->setObjectName(QStringLiteral("ChbKorekceDiakritiky"));
    kopieRow->addWidget(korekce_);
    layout->addLayout(kopieRow);

    auto* buttons = new QHBoxLayout;
    zpet_ = new QPushButton(this);
    nahled_ = new QPushButton(this);
    tisk_ = new QPushButton(this);
    zpet_->setObjectName(QStringLiteral("CmdZpet"));
    nahled_->setObjectName(QStringLiteral("CmdNahled"));
    tisk_->setObjectName(QStringLiteral("CmdTisk"));
    buttons->addWidget(zpet_);
    buttons->addWidget(nahled_);
    buttons->addWidget(tisk_);
    ostatni_ = new QPushButton(QStringLiteral("&Ostatní"), this);
    ostatni_->setObjectName(QStringLiteral("CmdOstatni"));
    buttons->addWidget(ostatni_);
    layout->addLayout(buttons);
    auto* designerButtons = new QHBoxLayout;
    modifikace_ = new QPushButton(QStringLiteral("&Modifikace"), this);
    modifikace_->setObjectName(QStringLiteral("CmdModifikace"));
    xmodifikace_ = new QPushButton(QStringLiteral("&XModifikace"), this);
    xmodifikace_->setObjectName(QStringLiteral("CmdXModifikace"));
    designerButtons->addStretch();
    designerButtons->addWidget(modifikace_);
    designerButtons->addWidget(xmodifikace_);
    layout->addLayout(designerButtons);

    connect(stranky_, &QCheckBox::toggled, this, [this](bool on) {
        od_->setEnabled(on);
        do_->setEnabled(on);
    });
    // Shown only on ticking. `init` blocks the signal while it loads the stored tick, so opening
    // the dialog does not bring up this text.
    connect(korekce_, &QCheckBox::toggled, this, [](bool on) {
        if (on) messages().info(kTextKorekce, QStringLiteral("Upozornění"));
    });
    // Saving first stores the printer chosen so far as the default, which `fillPrinters` then
    // looks for in the new list. `saved_` must be reset afterwards, or the save on closing would
    // be skipped and later changes lost.
    connect(lokalni_, &QCheckBox::toggled, this, [this] {
        saveSettings();
        saved_ = false;
        fillPrinters();
    });
    // Clearing the combo reports index -1, and the range test lets that pass without touching the
    // arguments. `layouts_` must stay in the same order as the combo items, since the index is
    // used for both.
    connect(sestavy_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < layouts_.size()) args_.p_sestava = layouts_.at(i).name;
    });
    // Connected after `setRange`, which lifts the initial 0 to 1, so building the dialog does not
    // overwrite the copies kept for the process. Later changes are stored at once.
    connect(kopie_, &QSpinBox::valueChanged, this, [](int n) { printProcess().kopie = n; });
    connect(zpet_, &QPushButton::clicked, this, &Tisk::zpetClicked);
    connect(nahled_, &QPushButton::clicked, this, &Tisk::preview);
    connect(tisk_, &QPushButton::clicked, this, &Tisk::print);
    connect(ostatni_, &QPushButton::clicked, this, &Tisk::ostatniMenu);
    connect(modifikace_, &QPushButton::clicked, this, [this] { modifyreport(false); });
    connect(xmodifikace_, &QPushButton::clicked, this, [this] { modifyreport(true); });
    auto* altV = new QShortcut(QKeySequence(QStringLiteral("Alt+V")), this);
    connect(altV, &QShortcut::activated, tiskarny_, [this] { tiskarny_->setFocus(); });
    auto* altA = new QShortcut(QKeySequence(QStringLiteral("Alt+A")), this);
    connect(altA, &QShortcut::activated, sestavy_, [this] { sestavy_->setFocus(); });
}

// Needs a current report table with a cursor, at least one printer and at least one layout; when
// one is missing it shows a message and returns false. The settings are read before
// `fillPrinters`, which chooses the printer from them.
bool Tisk::init(const WindowRequest& request) {
    table_ = currentReportTable();
    if (!table_ || !table_->cursor) {
        messages().info(kTextNoCursor);
        return false;
    }
    const QString state = appState().g_tiskblok;
    const ButtonCaptions captions = buttonCaptions(state);
    zpet_->setText(QStringLiteral("&") + captions.zpet);
    nahled_->setText(QStringLiteral("&") + captions.nahled);
    tisk_->setText(QStringLiteral("&") + captions.tisk);
    setWindowTitle(kTitle);

    QStringList given;
    for (int i = 0; i < request.args.size(); ++i) given << request.arg(i);
    args_ = normalizeArgs(given);
    settings_ = readWorkstationSettings();
    korekce_->blockSignals(true);
    korekce_->setChecked(settings_.korekceDiakritiky);
    korekce_->blockSignals(false);

    printers_ = printerList().printers();
    if (printers_.isEmpty()) {
        messages().warning(kTextNoPrinter);
        return false;
    }
    // Signals are blocked because the toggled handler would save the settings while both combos
    // are still empty, storing position 0 for the printer and the layout.
    lokalni_->blockSignals(true);
    lokalni_->setVisible(remoteSession());
    lokalni_->setChecked(settings_.lokalniTiskarny);
    lokalni_->blockSignals(false);
    fillPrinters();

    // For labels the tick and the first box stand for the position of the first label on the
    // sheet, so the upper limit is hidden. A negative row count is shown as 0 in the caption.
    if (args_.labels()) {
        stranky_->setText(QStringLiteral("Od pozice"));
        stranky_->setToolTip(QStringLiteral("Pořadové číslo (pozice) štítku na stránce"));
        lblDo_->hide();
        do_->hide();
        lblSestavy_->setText(kLblSestavy + QStringLiteral(" (počet položek: ") +
                             QString::number(qMax<qint64>(0, table_->cursor->count())) +
                             QStringLiteral(") "));
    }
    if (!fillLayouts()) {
        messages().warning(kTextNoLayout);
        return false;
    }
    // Must follow `fillLayouts`, which may replace the copies of the process by those remembered
    // for the folder.
    kopie_->setValue(printProcess().kopie);
    ostatni_->setVisible(!args_.labels() && printOutputHandler());

    // The batch branches finish without the user. In the first one the whole report is printed
    // whatever the page range says, and a refused record or a failed print skips the archive, but
    // the settings are still saved and the dialog released. `saveSettings` is called here
    // directly; should a close event follow, `saved_` makes the second call do nothing.
    switch (batchState(state)) {
        case BatchState::Cyklus:
            if (printRecord(QStringLiteral("TISK")) && output(true)) archiveCopies();
            saveSettings();
            release();
            return true;
        case BatchState::CyklusMail:
            // The e-mail of the document in PDF, without showing it; nothing is printed.
            outputMail(QStringLiteral("pdf"));
            saveSettings();
            release();
            return true;
        default:
            break;
    }
    // Enter therefore opens the preview and does not print.
    nahled_->setDefault(true);
    nahled_->setFocus();
    return true;
}

// Fills the combo from the printers read in `init`, without asking the system for the list again.
// The local filter applies only in a remote session with the box ticked. It can give the tick back
// as false, and the box is then unticked with signals blocked, because the toggled handler would
// save and call this method again.
void Tisk::fillPrinters() {
    QStringList names;
    for (const PrinterInfo& p : printers_) names << p.name;
    const bool remote = remoteSession();
    if (remote && lokalni_->isChecked()) {
        bool ticked = true;
        names = filterLocalPrinters(names, appState().zelvar.p_jmenostanice, ticked);
        if (!ticked) {
            lokalni_->blockSignals(true);
            lokalni_->setChecked(false);
            lokalni_->blockSignals(false);
        }
    }
    tiskarny_->clear();
    tiskarny_->addItems(names);
    // The index counts within `names`, the filtered list that was just put into the combo, not
    // within `printers_`.
    tiskarny_->setCurrentIndex(choosePrinter(names, settings_.p_defaultprinter,
                                             printerList().defaultPrinter(), settings_.tiskarny,
                                             remote));
}

// A layout named in the arguments and found in the folder becomes the only entry and locks the
// combo. If the name is empty or not found, the whole folder is offered. Returns false when the
// folder cannot be resolved or holds no layout of the wanted kind; after true, `layouts_` has at
// least one entry and `args_.p_sestava` names the chosen one.
bool Tisk::fillLayouts() {
    const auto kind = args_.labels() ? report::LayoutKind::Label : report::LayoutKind::Report;
    const std::optional<QString> folder = resolveFolder(args_.p_cesta);
    if (!folder) return false;
    folder_ = *folder;
    sestavy_->clear();
    layouts_.clear();
    fixed_ = false;
    if (!args_.p_sestava.isEmpty()) {
        if (auto f = report::findLayout(folder_, args_.p_sestava, kind)) {
            layouts_.append({layoutDisplayName(f->name), f->name, f->path});
            fixed_ = true;
        }
    }
    if (!fixed_) {
        layouts_ = layoutList(folder_, kind);
        if (layouts_.isEmpty()) return false;
    }
    // Copied before items are added: the first `addItem` on an empty combo selects entry 0, and
    // the index handler then overwrites `args_.p_sestava` with the name of that entry.
    QString remembered = args_.p_sestava;
    // The folder's remembered layout and copies count only when the user has a choice; with a
    // fixed layout the copies of the process stay as they are.
    if (!fixed_) {
        if (auto s = readFolderSettings(folder_)) {
            remembered = s->p_sestava;
            printProcess().kopie = s->p_kopie;
        }
    }
    for (const LayoutEntry& e : layouts_) sestavy_->addItem(e.display);
    sestavy_->setEnabled(!fixed_);
    const int chosen = fixed_ ? 0 : chooseLayout(layouts_, remembered);
    sestavy_->setCurrentIndex(chosen);
    // Set directly as well, because `setCurrentIndex` emits nothing when the chosen entry is
    // already the current one.
    args_.p_sestava = layouts_.at(chosen).name;
    return true;
}

// For labels the copies and the start position are part of the rendering, so the preview shows
// them too: 3 copies from position 5 are passed as `copies` 3 and `startPosition` 5. Without the
// tick the labels start at position 1. For a report neither value is used here. On failure the
// message is shown and the focus goes to the layout combo, so callers only have to stop.
std::optional<report::Document> Tisk::render() {
    const int i = sestavy_->currentIndex();
    if (i < 0 || i >= layouts_.size()) return std::nullopt;
    report::RenderOptions options;
    if (args_.labels()) {
        options.labels.copies = kopie_->value();
        options.labels.startPosition = stranky_->isChecked() ? od_->value() : 1;
    }
    auto doc = renderCurrent(layouts_.at(i).path, options);
    if (!doc.ok()) {
        messages().info(doc.error().message + QLatin1Char('\n') + kTextLayoutBroken);
        sestavy_->setFocus();
        return std::nullopt;
    }
    return doc.value();
}

// Collects what `zapisreport` needs and returns its answer; true lets the caller go on with the
// output. The flags come from the report table or, failing that, from the data session of the
// parent window; with neither, the pointer stays null. `own` is declared at the top of the method
// because `context.flags` is a bare pointer that must stay valid until `zapisreport` returns.
bool Tisk::printRecord(const QString& action) {
    PrintRecordContext context;
    std::unique_ptr<SqlDocumentFlags> own;
    context.flags = table_->flags;
    if (!context.flags) {
        auto* caller = qobject_cast<FBase*>(parentWidget());
        if (caller && caller->dataSession()) {
            own = std::make_unique<SqlDocumentFlags>(*caller->dataSession());
            context.flags = own.get();
        }
    }
    if (table_->audit) {
        context.audit = table_->audit;
    } else {
        // The default audit takes the kind of document from the report folder and its number and
        // partner from the arguments, not from the cursor.
        context.audit = [this](const QString& a) {
            AuditSubject subject;
            subject.kind = auditKind(documentTable(args_.p_cesta));
            subject.doklad = args_.p_doklad;
            subject.ico = args_.p_ico;
            zapisakce(a, {}, subject);
        };
    }
    const TiskParametrReader& reader = parametrReader();
    // Repeated printing is reported only if the parameter says so. A blank value or an exception
    // leaves "FALSE". Case and outer spaces do not matter, so " true " switches it on, while "1"
    // does not.
    QString upozorneni = QStringLiteral("FALSE");
    if (reader) {
        upozorneni = reader(QStringLiteral("UpozorneniOpakovanyReport"), upozorneni);
    } else {
        try {
            const QString v = textOf(saverestorevariablesxml(
                QStringLiteral("GET_VARIABLE"), QStringLiteral("UpozorneniOpakovanyReport"),
                QStringLiteral("TiskParametry")));
            if (!v.trimmed().isEmpty()) upozorneni = v;
        } catch (const std::exception&) {
            // No parameter store: the default.
        }
    }
    context.upozorneniOpakovanyReport =
        upozorneni.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return zapisreport(action, args_, context);
}

// With pages 2 to 4 ticked and 3 copies, `print` sends the range {2, 4} and 3 copies, while a
// batch run with `wholeReport` sends the default range and still 3 copies. The printer is noted in
// `printProcess()` before the job is sent, so it stays noted even if the job fails.
bool Tisk::output(bool wholeReport) {
    auto doc = render();
    if (!doc) return false;
    const QString printer = tiskarny_->currentText();
    printProcess().printer = printer;
    report::PageRange range;
    int copies = kopie_->value();
    if (args_.labels()) {
        copies = 1;  // the copies are in the label rows
    } else if (!wholeReport && stranky_->isChecked()) {
        range = {od_->value(), do_->value()};
    }
    // Without a sink the method still returns true, and the caller then archives and moves the
    // batch on as after a real print.
    if (PrintSink* sink = printSink()) {
        if (auto err = sink->print(*doc, printer, range, copies)) {
            messages().info(err.message);
            return false;
        }
    }
    return true;
}

// Clearing the state ends the batch, so it is no longer set when the caller regains control.
void Tisk::zpetClicked() {
    appState().g_tiskblok.clear();
    close();
}

// Writes no print record and leaves the dialog open. The document is moved into a shared pointer,
// so a handler may keep it after this call.
void Tisk::preview() {
    auto doc = render();
    if (!doc) return;
    showPreview(std::make_shared<const report::Document>(std::move(*doc)));
}

// The state is read once, before it changes. If the output fails, the dialog stays open with the
// batch state untouched, so the user can choose another printer or layout and try again. If
// `printRecord` refuses, nothing is printed, but the batch still moves on and the dialog closes.
void Tisk::print() {
    const BatchState state = batchState(appState().g_tiskblok);
    if (state == BatchState::StartMail) {
        // "Odeslat maily": the e-mail of the output package; the batch goes on mailing.
        appState().g_tiskblok = nextBatchState(appState().g_tiskblok);
        outputMail(QStringLiteral("pdf"));
        close();
        return;
    }
    if (args_.labels()) {
        if (!output(true)) return;
    } else {
        if (printRecord(QStringLiteral("TISK"))) {
            if (!output(false)) return;
            archiveCopies();
        }
    }
    if (state == BatchState::Start) appState().g_tiskblok = nextBatchState(appState().g_tiskblok);
    close();
}

// Works on the layout chosen in the combo and does nothing without one. If the file cannot be
// opened, the message is shown and the folder is not normalised.
void Tisk::modifyreport(bool bezPaperSize) {
    const int i = sestavy_->currentIndex();
    if (i < 0 || i >= layouts_.size()) return;
    // The command used stays in sight, the other goes out of it.
    (bezPaperSize ? modifikace_ : xmodifikace_)->hide();
    QString error;
    auto document = designer::LayoutDocument::open(layouts_.at(i).path, &error);
    if (!document) {
        messages().info(error);
        sestavy_->setFocus();
        return;
    }
    {
        // `rows` is declared before the window, so it is destroyed after it; the window holds only
        // a bare pointer to the rows. The enclosing block ends both before `normalizeFolder` works
        // on the layout files. Without a cursor the designer opens with a null pointer for the
        // rows.
        std::unique_ptr<report::CursorRows> rows;
        if (table_ && table_->cursor) rows = std::make_unique<report::CursorRows>(*table_->cursor);
        designer::DesignerWindow window(std::move(*document), rows.get(),
                                        table_ ? table_->context : report::ReportContext{}, this);
        if (designerRunner()) {
            designerRunner()(window);
        } else {
            window.setWindowState(Qt::WindowMaximized);
            window.exec();
        }
    }
    const designer::NormalizeResult normalized =
        designer::normalizeFolder(folder_, bezPaperSize, clock().today());
    if (!normalized.error.isEmpty()) messages().info(normalized.error);
}

// Takes a snapshot of the dialog for the output handler; later changes in the widgets do not reach
// it. The `printRecord` callback and `window` refer to this dialog, so the request must not be
// used after the dialog is gone. Without a tick the range keeps its default value.
OutputRequest Tisk::outputRequest() {
    OutputRequest r;
    r.args = args_;
    const int i = sestavy_->currentIndex();
    if (i >= 0 && i < layouts_.size()) r.layoutPath = layouts_.at(i).path;
    if (stranky_->isChecked()) r.range = {od_->value(), do_->value()};
    r.tiskblok = appState().g_tiskblok;
    if (auto* caller = qobject_cast<FBase*>(parentWidget())) r.caller = caller->dataSession();
    r.window = this;
    r.printRecord = [this](const QString& action) { return printRecord(action); };
    return r;
}

// A print without a document number is not archived.
void Tisk::archiveCopies() {
    if (PrintOutputHandler* h = printOutputHandler(); h && !args_.p_doklad.isEmpty())
        h->archiveCopies(outputRequest());
}

void Tisk::outputMail(const QString& format) {
    if (PrintOutputHandler* h = printOutputHandler()) h->mail(outputRequest(), format);
}

// The mails and a completed export close the dialog outside a batch. A cancelled or failed export
// and "Nastavení" return early and leave it open. The request is built before the action, so its
// values are those at the moment of the choice.
void Tisk::ostatniAction(int which) {
    PrintOutputHandler* h = printOutputHandler();
    if (!h) return;
    const OutputRequest request = outputRequest();
    switch (which) {
        case 0: h->mail(request, QStringLiteral("html")); break;
        case 1: h->mail(request, QStringLiteral("pdf")); break;
        case 2: {
            const bool done = h->exportReport(request);
            // The export remembers its folder and format; the dialog writes its settings last.
            const WorkstationSettings w = readWorkstationSettings();
            // Only these two fields are taken over; the printer, the layout and the ticks are read
            // from the widgets when `saveSettings` runs.
            settings_.p_exportdir = w.p_exportdir;
            settings_.p_exportext = w.p_exportext;
            if (!done) return;
            break;
        }
        default: h->settings(request); return;
    }
    // In a print batch the dialog stays for the next document.
    if (batchState(appState().g_tiskblok) != BatchState::Start) close();
}

// The menu is built anew each time, because whether "Nastavení" is offered depends on the current
// request. `exec` blocks, so the local menu outlives its own actions.
void Tisk::ostatniMenu() {
    PrintOutputHandler* h = printOutputHandler();
    if (!h) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Odeslání sestavy e-mailem (&html formát)"), this,
                   [this] { ostatniAction(0); });
    menu.addAction(QStringLiteral("Odeslání sestavy e-mailem (&pdf formát)"), this,
                   [this] { ostatniAction(1); });
    menu.addAction(QStringLiteral("E&xport sestavy do souboru"), this, [this] { ostatniAction(2); });
    if (h->offersSettings(outputRequest())) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Nastavení"), this, [this] { ostatniAction(3); });
    }
    menu.exec(ostatni_->mapToGlobal(QPoint(0, ostatni_->height())));
}

// Writes once per opening unless `saved_` is reset. An empty printer list means that `init`
// stopped early and the widgets hold nothing to store. Positions are stored from 1: the first
// entry gives 1 and no selection, index -1, gives 0. An empty printer name leaves the earlier
// default in place.
void Tisk::saveSettings() {
    if (saved_ || printers_.isEmpty()) return;
    saved_ = true;
    if (!tiskarny_->currentText().isEmpty()) settings_.p_defaultprinter = tiskarny_->currentText();
    settings_.tiskarny = tiskarny_->currentIndex() + 1;
    settings_.sestavy = sestavy_->currentIndex() + 1;
    settings_.lokalniTiskarny = lokalni_->isChecked();
    settings_.korekceDiakritiky = korekce_->isChecked();
    writeWorkstationSettings(settings_);
    // The folder and the layouts are empty when `init` stopped before finding them, and then the
    // folder's remembered choice is left alone.
    if (!folder_.isEmpty() && !layouts_.isEmpty())
        writeFolderSettings(folder_, {args_.p_sestava, printProcess().kopie});
}

void Tisk::closeEvent(QCloseEvent* e) {
    saveSettings();
    FApp::closeEvent(e);
}

}  // namespace zelvar::knih::print
