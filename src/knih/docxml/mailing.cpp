/*
 * Copies the list's rows once, checks the copies and then walks them, moving the list to each
 * document and handing it to the print path. The loop and the print path share `g_tiskblok`: this
 * code fills it before the first document and looks at it before each one, and the print path ends
 * the batch by emptying it. A refused check, a declined question and a finished batch each
 * reactivate the list and return no error; only a failed address book query returns one.
 */
#include "knih/docxml/mailing.h"

#include <QSet>
#include <vector>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

const QString kCursorMail = QStringLiteral("c_xmlmail");

struct ListRow {
    qint64 recno;
    QString doklad;
    Date datVyst;
    QString ico;
    QString adresa1;
};

// A column the table does not have gives index -1 and so an empty value in each row, not a
// failure. Texts are trimmed here, so later comparisons of `ico` need no trimming on this side.
std::vector<ListRow> listRows(const Cursor& rows) {
    const TableDef& t = rows.table();
    const int doklad = t.columnIndex(QStringLiteral("doklad"));
    const int datVyst = t.columnIndex(QStringLiteral("dat_vyst"));
    const int ico = t.columnIndex(QStringLiteral("ico"));
    const int adresa1 = t.columnIndex(QStringLiteral("adresa1"));
    auto at = [](const Cursor::RowData& r, int i) {
        return i >= 0 && size_t(i) < r.values.size() ? r.values[size_t(i)] : Value();
    };
    std::vector<ListRow> out;
    for (const Cursor::RowData& r : rows.rowsAt(0, int(rows.count())))
        out.push_back({r.recno, textOf(at(r, doklad)).trimmed(), dateOf(at(r, datVyst)),
                       textOf(at(r, ico)).trimmed(), textOf(at(r, adresa1)).trimmed()});
    return out;
}

}  // namespace

QString mailQuestion(qint64 count) {
    return QStringLiteral("Opravdu provést hromadné odeslání (") + QString::number(count) +
           QStringLiteral(") dokladů e-mailem?");
}

QString mailNotice(const QString& doklad, qint64 place, qint64 count) {
    return QStringLiteral("Odesílám doklad číslo \"") + doklad + QStringLiteral("\" ") +
           QString::number(place) + u'/' + QString::number(count);
}

// With three documents, the notice for 1/3 appears, this empties the state and the loop stops
// before the second.
void StubPrintPath::mytisk_menu(const QString&) { appState().g_tiskblok.clear(); }

DbError dokladyodeslatmailem(MailingList& list, PrintPath& print, const QString& parameter) {
    const std::vector<ListRow> rows = listRows(list.rows());
    const qint64 count = qint64(rows.size());

    if (!list.limitedByCondition()) {
        for (const ListRow& r : rows) {
            // Comparing with the first row is enough to find any difference; an empty list never
            // enters the loop, so `front()` is not reached.
            if (r.datVyst != rows.front().datVyst) {
                messages().info(kTextMailOneDate);
                list.activate();
                return {};
            }
        }
    }

    // Partners with an e-mail address, from the address book of either storage mode.
    Result<qint64> n =
        list.dataSet().select(QStringLiteral("SELECT ico FROM adresy WHERE mail LIKE ?"),
                              {Value(QStringLiteral("%@%"))}, kCursorMail);
    if (!n) return n.error();
    QSet<QString> withMail;
    {
        Cursor& c = list.dataSet().cursor(kCursorMail);
        // Trimmed like the rows' `ico`, because the set lookup below matches exact text.
        for (bool on = c.first(); on; on = c.next())
            withMail.insert(c.text(QStringLiteral("ico")).trimmed());
        list.dataSet().close(kCursorMail);
    }
    QStringList names;
    QSet<QString> seen;
    for (const ListRow& r : rows) {
        // A partner with several documents is named once; a row with an empty `ico` counts as
        // having no address.
        if ((!r.ico.isEmpty() && withMail.contains(r.ico)) || seen.contains(r.ico)) continue;
        seen.insert(r.ico);
        names << r.adresa1;
    }
    if (!names.isEmpty()) {
        messages().info(kTextMailNoAddress + QStringLiteral("\n(") +
                        names.join(QStringLiteral(", ")) + u')');
        list.activate();
        return {};
    }

    if (!messages().ask(mailQuestion(count), kTitleMailQuestion, true)) {
        list.activate();
        return {};
    }

    AppState& state = appState();
    // Must be filled before the loop, which stops at once on an empty state.
    state.g_tiskblok = kTiskblokStartMail;
    qint64 place = 0;
    for (const ListRow& r : rows) {
        if (state.g_tiskblok.isEmpty()) break;
        messages().notice(mailNotice(r.doklad, ++place, count), NoticeWait::NoWait);
        // The list has to stand on the row before the print path runs, as that handler works on
        // the current document and receives only the parameter.
        list.goTo(r.recno);
        print.mytisk_menu(parameter);
    }
    messages().clearNotice();
    state.g_tiskblok.clear();
    list.activate();
    return {};
}

}  // namespace zelvar::knih
