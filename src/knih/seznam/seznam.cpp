/*
 * Lists the rows of one code table for picking or maintaining, and edits the name of a single row.
 * `Seznam` turns the request into `settings_` before the base list starts, because its overrides
 * read them, and finds the caller's default row afterwards. On closing it turns the chosen row
 * into the window's result. `Sezname` prepares an existing, new or copied row in openRow() and,
 * where the box is not bound to a field, writes its text back in saveRow() ahead of the base save.
 */
#include "knih/seznam/seznam.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/forms/gridlayout.h"
#include "knih/records/qvrappf.h"

namespace zelvar::knih::seznam {

namespace {

// The static inside the function is built on first use, so setting it does not depend on start-up
// order. Until then the function is empty, and a caller must test it before calling it.
std::function<QString()>& subjektGuidSource() {
    static std::function<QString()> source;
    return source;
}

// The record services over the list's set, for the deletion of its current row.
class ListRecords : public QvrappfHost {
public:
    // Keeps references only, so it must not outlive the list or the set; vymazat() creates it for
    // a single deletion. The alias is its own copy, so select() changes nothing in the list.
    ListRecords(FGrid& list, DataSet& set, QString alias)
        : list_(list), set_(set), alias_(std::move(alias)) {}
    DataSet& dataSet() override { return set_; }
    QString selectedAlias() const override { return alias_; }
    void select(const QString& alias) override { alias_ = alias; }
    QString caption() const override { return list_.windowTitle(); }
    void setCaption(const QString& caption) override { list_.setWindowTitle(caption); }
    void closeWithOpener() override { list_.close(); }

private:
    FGrid& list_;
    DataSet& set_;
    QString alias_;
};

}  // namespace

// Replaces the earlier source. Whatever the function captures must stay alive as long as edit
// windows can open; an empty function leaves new subjects without a fallback GUID.
void setSubjektGuidSource(std::function<QString()> source) {
    subjektGuidSource() = std::move(source);
}

void registerSeznamWindows(WindowFactory& factory) {
    factory.registerWindow(kWindowSeznam, [](QWidget* p) { return new Seznam(p); });
    factory.registerWindow(kWindowSezname, [](QWidget* p) { return new Sezname(p); });
}

// --- seznam --------------------------------------------------------------------------------

Seznam::Seznam(QWidget* parent) : FGrid(kWindowSeznam, parent) {
    editWindow = kWindowSezname;
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl1, Txtbox1, Hledat, Cobox1, Filtr, Tisk,
                                                      Parametry, Cobox2, Ostatni})
        w->hide();
    CobHledej->show();
    Vybrat->show();
}

// Reads the table from argument 1, the default row from 2, the caption from 3 and the relation
// from 4. An unserved table is refused before the base list is started.
bool Seznam::init(const WindowRequest& request) {
    settings_ = listSettings(request.arg(1), request.arg(3), appSchema());
    if (settings_.table.isEmpty()) {
        messages().error(kTextNeznamaTabulka.arg(request.arg(1)));
        return false;
    }
    relation_ = request.arg(4);
    p_source = settings_.table;
    ftitle = settings_.caption;
    setWindowTitle(ftitle);

    // Window and grid grow by the same amount, before the column width is taken from the grid: a
    // grid of 300 with 100 extra becomes 400, and its column 360.
    if (settings_.extraWidth > 0) {
        resize(width() + settings_.extraWidth, height());
        Grid1->resize(Grid1->width() + settings_.extraWidth, Grid1->height());
    }
    GridColumn column;
    column.name = QStringLiteral("Column1");
    column.caption = settings_.header;
    column.controlSource = settings_.table + QLatin1Char('.') + settings_.field;
    column.readOnly = true;
    column.width = Grid1->width() - 40;
    if (settings_.firstLine) {
        // The lambda stays with the column after init() returns, so it captures its own copy of
        // the field name.
        const QString field = settings_.field;
        column.expression = [field](const GridRow& row) -> Value {
            return firstLine(row.text(field));
        };
    }
    Grid1->addColumn(column);
    SearchChoice search = SearchChoice::name(kCaptionHledatNazev, settings_.field);
    search.format = QStringLiteral("!");
    addSearchChoice(search);
    // The setting alone decides about the condition: an empty relation value is still compared and
    // does not mean "all rows".
    if (settings_.relation)
        selrelation = Condition::equals(QStringLiteral("subjekt_guid"), relation_);

    // The default row is found by the table's own rule below, not by the list's key.
    WindowRequest own = request;
    // The caller may pass fewer arguments, hence the size test. Only the copy of the request has
    // its default blanked.
    const Value wanted = own.args.size() > 2 ? own.args.at(2).value : Value();
    if (own.args.size() > 2) own.args[2] = WindowArg(QString());
    if (!FGrid::init(own)) return false;
    knih::restoregrid(*this);

    if (Cursor* list = listSource()) {
        if (!hasDefault(wanted))
            list->first();
        else
            // No matching row leaves the list without a current row.
            list->locate([&](const Cursor& row) { return matchesDefault(settings_, row, wanted); });
        // The cursor was moved directly, so the grid has to be brought to the same row.
        Grid1->syncToCursor();
    }
    refreshButtons();
    return true;
}

QList<DataEntry> Seznam::dataEnvironment() const {
    return {{settings_.table, settings_.database, settings_.table, settings_.order}};
}

// The order must match what Sezname::openRow() reads: table at 1, column width at 2, relation at
// 3, after the action. The relation is sent for "pridat" only.
WindowArgs Seznam::editArguments(const QString& akce) const {
    WindowArgs args{WindowArg(settings_.table), WindowArg(int(Grid1->column(0).width))};
    if (akce == kActionPridat) args << WindowArg(relation_);
    return args;
}

// The key is the shown text, so two rows with the same text have the same key. It is also the
// result of a choice outside "SELECT_OBJECT".
Value Seznam::listKey() const {
    Cursor* src = listSource();
    if (!src || !hasCurrentRow()) return QString();
    return shownValue(settings_, *src);
}

// Renumbering has to come before FGrid::activate(). Groups are checked on each activation,
// categories only while an edit or selection flag is set.
void Seznam::activate() {
    if (!appState().declared) return;
    Cursor* t = table();
    AppState& st = appState();
    bool renumbered = false;
    if (t && settings_.renumberGroups) {
        const Result<int> r = renumberGroups(*t);
        if (!r)
            messages().error(r.error().message);
        else
            renumbered = r.value() > 0;
    } else if (t && settings_.renumberCategories && (st.g_feditulozit || st.g_selactivate)) {
        // This branch leaves `renumbered` false: it needs one of the two flags set, while
        // selgrid() below runs only when neither is.
        const Result<int> r = renumberCategories(*t);
        if (!r) messages().error(r.error().message);
        t->requery();
    }
    // The list shows a copy: it takes the new numbers before the list class's activation.
    if (renumbered && !st.g_feditulozit && !st.g_selactivate) selgrid();
    FGrid::activate();
}

// The table must first stand on the list's row, because the guard and the deletion work on the
// table's cursor. A refusal, an error or a "no" still ends in activate().
void Seznam::vymazat() {
    if (!selgotable().ok()) return;
    Cursor* t = table();
    if (!t) return;
    if (settings_.table == kTableAktivdruh) {
        // With 3 activities of this kind the user gets the warning and nothing is deleted; with 0
        // the question follows. The failed result is tested first, so its value is not read.
        const Result<qint64> used = activitiesOfKind(*dataSet(), t->guid());
        if (!used || used.value() > 0) {
            // A count that cannot be read deletes nothing either.
            if (!used)
                messages().error(used.error().message);
            else
                messages().warning(kTextPolozkaPouzita, kTitlePolozkaPouzita);
            activate();
            return;
        }
    }
    if (messages().ask(kTextVymazatPolozku, kTitleQuestion)) {
        ListRecords records(*this, *dataSet(), t->alias());
        Qvrappf appf(records);
        // Deletion takes two steps: delrec() removes the row, tableupdate() writes the change. If
        // the second fails, revert() takes the deletion back.
        if (DbError e = appf.delrec()) {
            messages().error(e.message);
        } else if (!appf.tableupdate()) {
            t->revert();
        } else {
            // Set only after both steps succeeded; activate() below reads it and renumbers the
            // categories.
            appState().g_selactivate = true;
        }
    }
    activate();
}

bool Seznam::queryUnload() {
    FGrid::queryUnload();
    knih::savegrid(*this);
    WindowResult r = result();
    Cursor* src = listSource();
    Cursor* t = table();
    // A choice needs the `vyber` flag, both cursors and a current row; closing the window in any
    // other way gives back an empty result.
    const bool picked = vyber && src && t && hasCurrentRow();
    if (openMode() == OpenMode::SelectObject) {
        if (picked) {
            r.object.insert(kGuidColumn, QVariant::fromValue(Value(src->guid())));
            // The record number is added only when the list shows a copy that carries that field.
            if (showsResultSet() && src->hasField(kRecnoColumn))
                r.object.insert(kRecnoColumn, QVariant::fromValue(src->value(kRecnoColumn)));
        } else {
            r.object.clear();
            r.value = QString();
        }
    } else {
        r.value = picked ? listKey() : Value(QString());
    }
    setResult(r);
    return true;
}

// --- sezname -------------------------------------------------------------------------------

Sezname::Sezname(QWidget* parent) : FEdit(kWindowSezname, parent) {
    setWindowTitle(kCaptionEditace);
    resize(420, 130);
    lblPolozka = new QLabel(kLabelPolozka, this);
    lblPolozka->setObjectName(QStringLiteral("lblPolozka"));
    lblPolozka->setGeometry(12, 24, 100, 24);
    // Label and box start at the same spot; applyLayout() measures the label, shows it and moves
    // the box to its right.
    lblPolozka->hide();
    txtPolozka = new QLineEdit(this);
    txtPolozka->setObjectName(QStringLiteral("txtPolozka"));
    txtPolozka->setGeometry(12, 24, 300, 24);
}

bool Sezname::openRow(const QString& requested, const WindowRequest& request) {
    QString action = requested.trimmed().toLower();
    if (action.isEmpty()) action = kActionOpravit;
    if (action == kActionNew.toLower()) action = kActionPridatDalsi;
    const bool again = action == kActionPridatDalsi;
    // "pridat_dalsi" keeps the table, relation, settings and layout of the earlier opening, so it
    // works only after another action has set them.
    if (!again) {
        table_ = request.arg(1).trimmed().toLower();
        relation_ = request.arg(3);
        settings_ = editSettings(table_, appSchema());
        if (!settings_.editable) {
            messages().info(kTextNelzeUpravit);
            return false;
        }
        ftable = table_;
        setWindowTitle(settings_.caption);
        lblPolozka->setText(settings_.label);
        if (settings_.bound) {
            txtPolozka->setProperty("controlSource", QStringLiteral("nazev"));
        } else {
            // An invalid QVariant removes the dynamic property, so the box no longer names a
            // field.
            txtPolozka->setProperty("controlSource", QVariant());
            txtPolozka->setMaxLength(settings_.maxLength);
        }
        // A width that is missing or not positive leaves the box as wide as it is.
        const int width = int(numberOf(request.args.value(2).value).toInt64());
        applyLayout(width > 0 ? width : txtPolozka->width());
    }
    Cursor* t = table();
    if (!t) return false;

    const bool adding = action == kActionPridat || again || action == kActionKopirovat;
    if (adding) {
        // Taken before the append, which makes the new row current; afterwards the source row's
        // values could no longer be read here.
        const RecordValues copy = scatter(*t);
        DbError e;
        if (t->table().findIndex(QStringLiteral("deleted")))
            e = Qvrappf(*this).apprec(t->alias());
        else
            e = t->append();
        if (!e && action == kActionKopirovat) e = gather(*t, copy);
        // Runs after gather(), so these values replace the copied ones. The subject comes from the
        // relation, else from the installed source, else stays empty.
        if (!e && table_ == kTableFasubjekty) {
            QString subject = relation_;
            if (subject.isEmpty() && subjektGuidSource()) subject = subjektGuidSource()();
            e = t->set(QStringLiteral("nazev"), appState().g_firnazev);
            if (!e) e = t->set(QStringLiteral("subjekt_guid"), subject);
        }
        if (!e && table_ == kTableAktivdruh) {
            e = t->set(QStringLiteral("typ"), kAktivdruhTyp);
            if (!e) e = t->set(QStringLiteral("datumtyp"), kAktivdruhDatumtyp);
        }
        // A failure in any step above ends here, and the half-filled row is dropped.
        if (e) {
            t->revertRow();
            messages().error(e.message);
            return false;
        }
    }
    if (!settings_.bound) {
        const bool empty = action == kActionPridat || again ||
                           (settings_.copyStartsEmpty && action == kActionKopirovat);
        txtPolozka->setText(empty ? QString() : firstLine(t->text(settings_.field)));
    }
    txtPolozka->setFocus();
    return true;
}

void Sezname::applyLayout(int columnWidth) {
    lblPolozka->adjustSize();
    lblPolozka->show();
    const QRect before = txtPolozka->geometry();
    // right() is the last pixel inside the label, hence the 1; the 5 is the gap. A label at 12
    // that is 48 wide ends at 59, so the box starts at 65.
    const int left = lblPolozka->geometry().right() + 1 + 5;
    txtPolozka->setGeometry(left, before.y(), columnWidth, before.height());
    // With the box moved from 12 to 65 and narrowed from 300 to 200, this is 53 - 100 = -47: the
    // window shrinks by 47 and the buttons move left by 23.
    const int grow = (left - before.x()) + (columnWidth - before.width());
    resize(width() + grow, height());
    for (QPushButton* b : {Zpet, Ulozit, Dalsi})
        if (b) b->move(b->x() + grow / 2, b->y());
}

bool Sezname::saveRow() {
    Cursor* t = table();
    if (!t) return true;
    if (!settings_.bound) {
        // A bound box is left to the base class. If the field refuses the text, the base save is
        // not reached.
        if (DbError e = t->set(settings_.field, txtPolozka->text().trimmed())) {
            messages().error(e.message);
            return false;
        }
    }
    return FEdit::saveRow();
}

}  // namespace zelvar::knih::seznam
