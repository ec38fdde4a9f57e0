// The sample list/edit pair of the list window tests, over a small partner table of company 12:
// the list `testadresy` (IČ, name, town, note; index orders by IČ and by name; incremental
// search by IČ and by name, or Txtbox1/Cobox1/Hledat) and its edit window `testadresye`, which
// works in the list's set of tables. The edit window runs a scripted session inside its modal
// loop (fill the fields, press a button), so the protocol is driven end to end.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "fakes.h"
#include "knih/access/accesstables.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/forms/fedit.h"
#include "knih/forms/fgrid.h"
#include "knih/records/qvrappf.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {

inline const QString kSampleTable = QStringLiteral("testadresy");
inline const QString kSampleList = QStringLiteral("testadresy");
inline const QString kSampleEdit = QStringLiteral("testadresye");

inline void declareSampleTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    declareAccessTables(s);
    s.add(TableDef(kSampleTable, QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 40)
              .c(QStringLiteral("mesto"), 30)
              .m(QStringLiteral("poznamka"))
              .d(QStringLiteral("dat_zmeny"))
              .unique(QStringLiteral("ico"), {QStringLiteral("ico")},
                      QStringLiteral("Adresa s tímto IČ již existuje."))
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
}

// The sample list. `incremental`: CobHledej instead of Txtbox1, Hledat and Cobox1.
class SampleList : public FGrid {
public:
    explicit SampleList(QWidget* parent = nullptr, bool incremental = true)
        : FGrid(kSampleList, parent) {
        ftitle = QStringLiteral("Testovací adresy");
        setWindowTitle(ftitle);
        p_source = kSampleTable;
        editWindow = kSampleEdit;
        accessModule = QStringLiteral("adresy");
        keyField = QStringLiteral("ico");
        addColumn("ColumnIco", "IČ", "testadresy.ico", "ico");
        addColumn("ColumnNazev", "Název", "testadresy.nazev", "nazev");
        addColumn("ColumnMesto", "Město", "testadresy.mesto", {});
        addColumn("ColumnPoznamka", "Poznámka", "testadresy.poznamka", {});
        setColumnMemo(QStringLiteral("ColumnPoznamka"), QStringLiteral("poznamka"),
                      QStringLiteral("Poznámka k adrese"));
        addSearchChoice(SearchChoice::key(QStringLiteral("Hledat IČ"), QStringLiteral("ico")));
        addSearchChoice(
            SearchChoice::name(QStringLiteral("Hledat název"), QStringLiteral("nazev")));
        CobHledej->setVisible(incremental);
        Txtbox1->setVisible(!incremental);
        Hledat->setVisible(!incremental);
        Cobox1->setVisible(!incremental);
        Cobox2->hide();
    }

    int builds = 0;  // list rebuilds

    using FGrid::selgrid;
    void selgrid(const QString& action) override {
        ++builds;
        FGrid::selgrid(action);
    }
    using FGrid::listKey;

protected:
    QList<DataEntry> dataEnvironment() const override {
        return {{kSampleTable, QStringLiteral("qvrs"), kSampleTable, QStringLiteral("ico")}};
    }

private:
    void addColumn(const char* name, const char* caption, const char* source, const char* tag) {
        GridColumn c;
        c.name = QString::fromUtf8(name);
        c.caption = QString::fromUtf8(caption);
        c.controlSource = QString::fromUtf8(source);
        c.sortOnHeader = tag != nullptr;
        c.sortTag = QString::fromUtf8(tag);
        Grid1->addColumn(c);
    }
};

// The sample edit window: IČ, name and town bound to the row of the list's table.
class SampleListEdit : public FEdit {
public:
    // Runs once inside the next edit window's modal session (fill the fields, press a button).
    static std::function<void(SampleListEdit&)>& script() {
        static std::function<void(SampleListEdit&)> s;
        return s;
    }
    // The actions the edit windows were opened with.
    static QStringList& actions() {
        static QStringList a;
        return a;
    }

    explicit SampleListEdit(QWidget* parent = nullptr) : FEdit(kSampleEdit, parent) {
        ftable = kSampleTable;
        resize(560, 200);
        TxtIco = field("TxtIco", "ico", 60);
        TxtNazev = field("TxtNazev", "nazev", 90);
        TxtMesto = field("TxtMesto", "testadresy.mesto", 120);
    }

    QLineEdit* TxtIco;
    QLineEdit* TxtNazev;
    QLineEdit* TxtMesto;

    // Fills the fields as a user would and presses the button.
    void fill(const QString& ico, const QString& nazev) {
        TxtIco->setText(ico);
        TxtNazev->setText(nazev);
    }

protected:
    bool openRow(const QString& action, const WindowRequest&) override {
        actions() << action;
        Cursor* t = table();
        if (!t) return false;
        if (action == QLatin1String("pridat") || action == kActionNew) {
            if (t->append()) return false;
        } else if (action == QLatin1String("kopirovat")) {
            const RecordValues copy = scatter(*t);
            if (t->append() || gather(*t, copy)) return false;
            t->set(QStringLiteral("ico"), QString());
        }
        return true;
    }

    void showEvent(QShowEvent* e) override {
        FEdit::showEvent(e);
        if (!script()) return;
        auto run = std::move(script());
        script() = nullptr;
        QTimer::singleShot(0, this, [this, run] { run(*this); });
    }

private:
    QLineEdit* field(const char* name, const char* source, int top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setProperty("controlSource", QLatin1String(source));
        e->setGeometry(10, top, 200, 24);
        return e;
    }
};

// A window the list opens by name (ssmemo, ImportSystemy, sqlfiltr): records its arguments
// and parent and works without showing itself.
class RecordingWindow : public FBase {
public:
    struct Call {
        QString name;
        WindowArgs args;
        QWidget* parent;
    };
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    RecordingWindow(const QString& name, QWidget* parent) : FBase(name, parent) {}

protected:
    bool init(const WindowRequest& request) override {
        calls().push_back({windowName(), request.args, parentWidget()});
        release();
        return true;
    }
};

// Company 12 with the sample table, the access tables and the sample windows registered.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        declareSampleTables();
        appState().gs_firma = QStringLiteral("12");
        appState().declared = true;
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
        SampleListEdit::script() = nullptr;
        SampleListEdit::actions().clear();
        RecordingWindow::calls().clear();
        WindowFactory& f = WindowFactory::instance();
        f.registerWindow(kSampleList, [this](QWidget* p) -> FBase* {
            auto* w = new SampleList(p, incremental);
            if (created) created(*w);
            return w;
        });
        f.registerWindow(kSampleEdit, [](QWidget* p) { return new SampleListEdit(p); });
        for (const char* n : {"ssmemo", "ImportSystemy", "sqlfiltr", "SQLFilterGrid"}) {
            const QString name = QString::fromLatin1(n);
            f.registerWindow(name, [name](QWidget* p) { return new RecordingWindow(name, p); });
        }
    }

    void TearDown() override {
        for (FBase* w : FBase::openWindows()) delete w;
        WindowFactory& f = WindowFactory::instance();
        for (const char* n :
             {"testadresy", "testadresye", "ssmemo", "ImportSystemy", "sqlfiltr", "SQLFilterGrid"})
            f.unregisterWindow(QString::fromLatin1(n));
    }

    // Saved rows (ico, nazev, mesto).
    void rows(const QList<QStringList>& values) {
        DataSet set;
        auto c = set.use(kSampleTable);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        for (const QStringList& r : values)
            ASSERT_FALSE(c.value()->appendRow({{QStringLiteral("ico"), r.value(0)},
                                               {QStringLiteral("nazev"), r.value(1)},
                                               {QStringLiteral("mesto"), r.value(2)}}));
        const CommitResult saved = c.value()->commit();
        ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
    }

    // Five partners; in IČ order: Adam, Hora, Chalupa, Dvořák, Novák.
    void fivePartners() {
        rows({{"10", "Adam", "Brno"},
              {"20", "Hora", "Praha"},
              {"30", "Chalupa", "Brno"},
              {"40", "Dvořák", "Ostrava"},
              {"50", "Novák", "Praha"}});
    }

    // A list started with `args` (not shown); null when it refused to open.
    SampleList* open(const WindowArgs& args = {}) {
        auto* w = new SampleList(nullptr, incremental);
        if (created) created(*w);
        WindowRequest request{kSampleList, args, openMode(args)};
        if (!w->start(request)) {
            delete w;
            return nullptr;
        }
        return w;
    }

    SampleList* shown(const WindowArgs& args = {}) {
        SampleList* w = open(args);
        if (!w) return nullptr;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        return w;
    }

    // The list source's key on the current row ("" without a row).
    static QString current(SampleList& w) {
        Cursor* c = w.listSource();
        return c && w.hasCurrentRow() ? c->text(QStringLiteral("ico")) : QString();
    }
    // Keys of the list in its order.
    static QStringList keys(SampleList& w) {
        QStringList out;
        Cursor* c = w.listSource();
        if (!c) return out;
        const qint64 here = c->recno();
        for (bool on = c->first(); on; on = c->next()) out << c->text(QStringLiteral("ico"));
        if (here != 0) c->goTo(here);
        return out;
    }
    static QString caption(const QAbstractButton* b) { return b->text().remove(QLatin1Char('&')); }

    ScopedFakes fakes;
    bool incremental = true;
    std::function<void(SampleList&)> created;
};

}  // namespace zelvar::testing
