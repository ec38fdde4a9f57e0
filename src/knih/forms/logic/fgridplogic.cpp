/*
 * Changes the item rows of a document as a whole: renumbers them, sorts them by date, merges equal
 * items, exchanges a VAT rate and pastes text lines as new items; it also computes the item list's
 * layout. The functions that change rows take one path: itemSource checks the cursor and its radek
 * column, readItems notes record and row numbers, and ItemChange brackets the writes. begun has to
 * be tested before the first write and commit called after the last, and an error on the way
 * returns before commit.
 */
#include "knih/forms/logic/fgridplogic.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlcommand.h"
#include "knih/data/store.h"
#include "knih/vat/vat.h"

namespace zelvar::knih {

namespace {

const QString kRadek = QStringLiteral("radek");
const QString kKlic = QStringLiteral("klic");
const QString kMnozstvi = QStringLiteral("mnozstvi");
const QString kCena = QStringLiteral("cena");
const QString kCenaj = QStringLiteral("cenaj");
const QString kCenajEdi = QStringLiteral("cenaj_edi");
const QString kSlevaProc = QStringLiteral("sleva_proc");
const QString kMenacena = QStringLiteral("menacena");
const QString kSazbaDph = QStringLiteral("sazba_dph");
const QString kCenaVcDph = QStringLiteral("cena_vcdph");
const QString kSymbSkl = QStringLiteral("symb_skl");
const QString kDatVyst = QStringLiteral("dat_vyst");
const QString kCursorKatalog = QStringLiteral("c_vlozitpolozky");

// A change of several items: a work cursor writes each change at once, so they are bracketed
// in one transaction of its store; a buffered table or view only collects them for the
// document's save.
class ItemChange {
public:
    explicit ItemChange(Cursor& items) {
        if (items.kind() == Cursor::Kind::Temporary)
            guard_ = std::make_unique<Transaction>(items.store());
    }
    DbError begun() const {
        if (guard_ && !*guard_) return guard_->error();
        return {};
    }
    DbError commit() { return guard_ ? guard_->commit() : DbError(); }

private:
    // Null for a buffered table or view, where begun and commit then report no error and do
    // nothing.
    std::unique_ptr<Transaction> guard_;
};

Result<Cursor*> itemSource(DataSet& set, const QString& alias) {
    Cursor* c = set.find(alias);
    if (!c) return DbError::notFound(alias);
    const ColumnDef* radek = c->table().findColumn(kRadek);
    if (!radek || !radek->isNumber()) return DbError::notFound(kRadek);
    return c;
}

struct Item {
    qint64 recno = 0;
    Decimal radek;
    int place = 0;  // record order
};

// The items not deleted, in record order; the cursor ends where it was.
Result<std::vector<Item>> readItems(Cursor& c) {
    const qint64 before = c.recno();
    std::vector<Item> items;
    int place = 0;
    for (bool ok = c.first(); ok && !c.atEnd(); ok = c.next())
        items.push_back({c.recno(), c.number(kRadek), place++});
    // The loop stops alike at the end and at a failed read, and only the error tells them apart.
    if (DbError e = c.lastError()) return e;
    if (before != 0) c.goTo(before);
    return items;
}

void sortByRadek(std::vector<Item>& items) {
    // Stable, so items sharing a number keep their record order: numbers 1, 1, 2 later become 1,
    // 2, 3 without the first two changing places.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.radek < b.radek; });
}

// Sets `radek` 1 .. n on the items in the given order; rows holding their number are left.
DbError numberInOrder(Cursor& c, const std::vector<Item>& items) {
    int k = 0;
    for (const Item& item : items) {
        // k counts skipped rows too: numbers 1, 3, 3 leave the first row, set the second to 2 and
        // leave the third. The comparison uses the number read earlier, so radek must not have
        // been changed in between.
        ++k;
        if (item.radek == Decimal(k)) continue;
        if (!c.goTo(item.recno)) return DbError::conflict(c.table().name());
        if (DbError e = c.set(kRadek, Decimal(k))) return e;
    }
    return {};
}

// `value` rounded to the decimals of the numeric column `field`.
Decimal toColumn(const Cursor& c, const QString& field, const Decimal& value) {
    const ColumnDef* col = c.table().findColumn(field);
    if (col && col->type == ColumnType::Numeric) return value.round(col->decimals);
    return value;
}

DbError setIfPresent(Cursor& c, const QString& field, const Value& value) {
    if (!c.hasField(field)) return {};
    return c.set(field, value);
}

bool sameValue(const Value& a, const Value& b) {
    // One number is enough to compare both as numbers, and failing that one text to compare both
    // as trimmed texts, so blanks around a value do not split a group in kumulace.
    if (typeOf(a) == ValueType::Number || typeOf(b) == ValueType::Number)
        return numberOf(a) == numberOf(b);
    if (typeOf(a) == ValueType::Text || typeOf(b) == ValueType::Text)
        return textOf(a).trimmed() == textOf(b).trimmed();
    return a == b;
}

bool isInvoiceItems(const QString& alias) {
    const QString a = alias.toLower();
    return a == QLatin1String("fvpolozv") || a == QLatin1String("fppolozv");
}

// Adds the items' stock-document numbers to c_hromskl; creates it when missing. Gives
// whether it was created now.
Result<bool> gatherStockDocuments(DataSet& set, Cursor& items) {
    if (!items.hasField(kSymbSkl)) return false;
    QStringList numbers;
    const qint64 before = items.recno();
    for (bool ok = items.first(); ok && !items.atEnd(); ok = items.next()) {
        const QString s = items.text(kSymbSkl).trimmed();
        if (!s.isEmpty() && !numbers.contains(s)) numbers << s;
    }
    if (before != 0) items.goTo(before);
    if (numbers.isEmpty()) return false;
    bool created = false;
    Cursor* h = set.find(kCursorHromskl);
    if (!h) {
        TableDef def(kCursorHromskl, QString());
        def.c(kSymbSkl, 10).index(kSymbSkl, {kSymbSkl}, true);
        auto made = set.createCursor(def);
        if (!made) return made.error();
        h = made.value();
        created = true;
    }
    for (const QString& s : numbers) {
        // Cut to the width of the column before the lookup, so numbers agreeing in their first ten
        // characters are entered once, also against rows that were in the cursor before.
        const QString key = s.left(10);
        if (h->lookup({key}, kSymbSkl)) continue;
        if (DbError e = h->appendRow({{kSymbSkl, key}})) return e;
    }
    return created;
}

}  // namespace

DbError radkovani(DataSet& set, const QString& alias) {
    auto source = itemSource(set, alias);
    if (!source) return source.error();
    Cursor& c = *source.value();
    auto items = readItems(c);
    if (!items) return items.error();
    // Only radek is rewritten and the records stay in place, unlike in tridit_datum, which removes
    // and appends them.
    sortByRadek(items.value());
    ItemChange change(c);
    if (DbError e = change.begun()) return e;
    if (DbError e = numberInOrder(c, items.value())) return e;
    return change.commit();
}

DbError tridit_datum(DataSet& set, const QString& alias) {
    auto source = itemSource(set, alias);
    if (!source) return source.error();
    Cursor& c = *source.value();
    if (!c.hasField(kDatVyst)) return DbError::notFound(kDatVyst);
    auto read = readItems(c);
    if (!read) return read.error();
    std::vector<Item> items = read.value();
    // Sorted by row number first, so that the stable sort by date below keeps this order among
    // equal dates.
    sortByRadek(items);
    std::vector<Date> dates;
    for (const Item& item : items) {
        c.goTo(item.recno);
        dates.push_back(c.date(kDatVyst));
    }
    // Indexes are sorted instead of the items, so items and dates stay aligned: dates 5, 3 and 5
    // May give the order 1, 0, 2.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return dates[a] < dates[b]; });

    // Every declared column of each item, in the new order.
    std::vector<QList<std::pair<QString, Value>>> rows;
    // The contents are copied while the rows still exist; radek is left out because the append
    // below gives a new one.
    for (size_t i : order) {
        c.goTo(items[i].recno);
        QList<std::pair<QString, Value>> row;
        for (const ColumnDef& col : c.table().columns())
            if (col.name != kRadek) row.append({col.name, c.value(col.name)});
        rows.push_back(std::move(row));
    }

    ItemChange change(c);
    if (DbError e = change.begun()) return e;
    for (const Item& item : items) {
        if (!c.goTo(item.recno)) return DbError::conflict(c.table().name());
        if (DbError e = c.remove()) return e;
    }
    int k = 0;
    for (auto& row : rows) {
        row.append({kRadek, Decimal(++k)});
        if (DbError e = c.appendRow(row)) return e;
    }
    return change.commit();
}

// Collects totals per group first, then writes them to the member with the lowest number, removes
// the other members and renumbers what is left. Nothing is removed until the rows have all been
// read, since both the comparison and the totals need them.
Result<KumulaceOutcome> kumulace(DataSet& set, const QString& alias) {
    auto source = itemSource(set, alias);
    if (!source) return source.error();
    Cursor& c = *source.value();
    auto read = readItems(c);
    if (!read) return read.error();
    std::vector<Item> items = read.value();
    sortByRadek(items);

    KumulaceOutcome outcome;
    outcome.before = int(items.size());

    ItemChange change(c);
    if (DbError e = change.begun()) return e;

    bool hromsklCreated = false;
    // The stock-document numbers are gathered before merging, because removed rows take theirs
    // with them.
    if (isInvoiceItems(alias)) {
        auto gathered = gatherStockDocuments(set, c);
        if (!gathered) return gathered.error();
        hromsklCreated = gathered.value();
    }

    // The columns that must agree, of those the table has.
    QStringList keyFields;
    for (const QString& f : {kKlic, QStringLiteral("stredisko"), QStringLiteral("zakazka"),
                             QStringLiteral("cinnost"), kSazbaDph, kSlevaProc})
        if (c.hasField(f)) keyFields << f;

    struct Group {
        size_t first;  // index into items of the member with the smallest row number
        std::vector<Value> key;
        Decimal mnozstvi, cena, mena;
        int members = 0;
    };
    std::vector<Group> groups;
    std::vector<bool> merged(items.size(), false);  // removed into an earlier row
    if (c.hasField(kKlic)) {
        // Items come in row-number order, so the first member met has the smallest number in its
        // group. A row with a blank klic joins no group and is kept, with at most its number
        // changed.
        for (size_t i = 0; i < items.size(); ++i) {
            c.goTo(items[i].recno);
            if (c.text(kKlic).trimmed().isEmpty()) continue;
            std::vector<Value> key;
            for (const QString& f : keyFields) key.push_back(c.value(f));
            auto same = [&](const Group& g) {
                for (size_t k = 0; k < key.size(); ++k)
                    if (!sameValue(g.key[k], key[k])) return false;
                return true;
            };
            auto it = std::find_if(groups.begin(), groups.end(), same);
            if (it == groups.end()) {
                groups.push_back({i, key, {}, {}, {}, 0});
                // push_back can move the vector's storage and invalidate iterators, so the
                // position is taken again afterwards.
                it = groups.end() - 1;
            } else {
                merged[i] = true;
            }
            const Decimal q = c.number(kMnozstvi);
            it->mnozstvi += q;
            it->cena += c.number(kCena);
            // menacena is handled as a price per unit, so it is weighted by quantity here and
            // divided by the total below: 2 at 10 and 3 at 20 add up to 80, and 80 / 5 gives 16.
            it->mena += c.number(kMenacena) * q;
            ++it->members;
        }
    }

    for (const Group& g : groups) {
        if (g.members < 2) continue;
        if (!c.goTo(items[g.first].recno)) return DbError::conflict(c.table().name());
        if (DbError e = setIfPresent(c, kMnozstvi, toColumn(c, kMnozstvi, g.mnozstvi))) return e;
        if (DbError e = setIfPresent(c, kCena, toColumn(c, kCena, g.cena))) return e;
        // Quantities such as 5 and -5 add up to zero, by which nothing can be divided; the sums of
        // quantity and cena are already set by then.
        if (g.mnozstvi.isZero()) continue;  // the unit prices of the member stay
        const Decimal cenaj = g.cena / g.mnozstvi;
        if (DbError e = setIfPresent(c, kCenaj, toColumn(c, kCenaj, cenaj))) return e;
        // Used as a factor: cenaj 90 with 0.9 gives cenaj_edi 100, and with the 1 that
        // vlozitpolozky sets both prices are equal. The members share it, since it is part of the
        // key when the table has it.
        const Decimal sleva = c.number(kSlevaProc);
        if (!sleva.isZero())
            if (DbError e = setIfPresent(c, kCenajEdi, toColumn(c, kCenajEdi, cenaj / sleva)))
                return e;
        if (DbError e = setIfPresent(c, kMenacena, toColumn(c, kMenacena, g.mena / g.mnozstvi)))
            return e;
        if (c.hasField(kCenaVcDph))
            if (DbError e = c.set(kCenaVcDph,
                                  toColumn(c, kCenaVcDph, cena_vcdph(g.cena, c.number(kSazbaDph)))))
                return e;
    }

    std::vector<Item> kept;
    // kept follows the row-number order of items, so numberInOrder closes the gaps without
    // changing the sequence: when row 2 of 4 is merged into row 1, rows 3 and 4 become 2 and 3.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!merged[i]) {
            kept.push_back(items[i]);
            continue;
        }
        if (!c.goTo(items[i].recno)) return DbError::conflict(c.table().name());
        if (DbError e = c.remove()) return e;
    }
    if (DbError e = numberInOrder(c, kept)) return e;
    if (!kept.empty()) c.goTo(kept.front().recno);
    outcome.after = int(kept.size());

    if (DbError e = change.commit()) return e;
    // The cursor is closed again only if it was created here and nothing was merged; one that was
    // open before is left, and outcome reports it as open.
    if (hromsklCreated && outcome.after == outcome.before) set.close(kCursorHromskl);
    outcome.hromskl = set.isOpen(kCursorHromskl);
    return outcome;
}

bool platnaSazbaPolozky(const VatRates& rates, const Decimal& rate) {
    return rate.isZero() || rate == rates.p_dphsnizena || rate == rates.p_dphsnizena2 ||
           rate == rates.p_dphzakladni;
}

Result<int> zmenasazbydph(DataSet& set, const QString& alias, const VatRates& rates,
                          const Decimal& stara, const Decimal& nova) {
    // An unchanged rate and a rate that is not valid both end with 0 changes and no error; only
    // the invalid one is told to the user.
    if (nova == stara) return 0;
    if (!platnaSazbaPolozky(rates, nova)) {
        messages().info(kTextPlatnaSazba, kTitleUpozorneniPolozky);
        return 0;
    }
    auto source = itemSource(set, alias);
    if (!source) return source.error();
    Cursor& c = *source.value();
    if (!c.hasField(kSazbaDph)) return DbError::notFound(kSazbaDph);
    auto items = readItems(c);
    if (!items) return items.error();
    const qint64 before = c.recno();
    ItemChange change(c);
    if (DbError e = change.begun()) return e;
    int changed = 0;
    for (const Item& item : items.value()) {
        if (!c.goTo(item.recno)) return DbError::conflict(c.table().name());
        if (c.number(kSazbaDph) != stara) continue;
        if (DbError e = c.set(kSazbaDph, nova)) return e;
        ++changed;
    }
    if (DbError e = change.commit()) return e;
    if (before != 0) c.goTo(before);
    return changed;
}

const std::vector<PasteMenuEntry>& pasteMenuEntries() {
    static const std::vector<PasteMenuEntry> entries{
        {QStringLiteral("Vložit položky s kopií textu do popisu položky"), QLatin1Char('P'),
         PasteTarget::Text},
        {QStringLiteral("Vložit položky s kopií textu do textu položky"), QLatin1Char('T'),
         PasteTarget::TextMemo},
        {QStringLiteral("Vložit položky s kopií textu do katalogového čísla"), QLatin1Char('L'),
         PasteTarget::Klic},
        {QStringLiteral("Vložit položky s kopií textu do kódu"), QLatin1Char('K'),
         PasteTarget::Kod},
        {QStringLiteral("Vložit položky s kopií textu do EAN"), QLatin1Char('E'), PasteTarget::Ean},
    };
    return entries;
}

QStringList pasteLines(const QString& text) {
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (const QString& raw : all.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        while (line.size() > kPasteLineLength) {
            // Breaks at the last blank within reach. A blank right at index kPasteLineLength still
            // qualifies, as the part before it has just that length, and a line with no blank in
            // reach is cut hard. With a limit of 10, "abcdefgh ijkl" would give "abcdefgh" and
            // "ijkl".
            int cut = line.lastIndexOf(QLatin1Char(' '), kPasteLineLength);
            if (cut <= 0) cut = kPasteLineLength;
            out << line.left(cut).trimmed();
            line = line.mid(cut).trimmed();
        }
        if (!line.isEmpty()) out << line;
    }
    return out;
}

Result<int> vlozitpolozky(DataSet& set, const QString& alias, const QString& text,
                          PasteTarget target, bool platce) {
    // The text targets store each line itself, while the others look it up in katalog and fill the
    // item from the match, so the result can be lower than the number of lines.
    auto source = itemSource(set, alias);
    if (!source) return source.error();
    Cursor& c = *source.value();
    const QStringList lines = pasteLines(text);

    auto read = readItems(c);
    if (!read) return read.error();
    Decimal radek;
    // New items continue after the highest number, not after the count: with 1, 2, 7 the next is
    // 8, and a document without items starts at 1.
    for (const Item& item : read.value()) radek = std::max(radek, item.radek);

    ItemChange change(c);
    if (DbError e = change.begun()) return e;
    int inserted = 0;
    for (const QString& line : lines) {
        QList<std::pair<QString, Value>> row;
        if (target == PasteTarget::Text || target == PasteTarget::TextMemo) {
            const QString field =
                target == PasteTarget::Text ? QStringLiteral("text") : QStringLiteral("text_memo");
            if (!c.hasField(field)) return DbError::notFound(field);
            row.append({field, line});
        } else {
            QString column = QStringLiteral("klic");
            int width = 10;
            if (target == PasteTarget::Kod) {
                column = QStringLiteral("kod");
                width = 30;
            } else if (target == PasteTarget::Ean) {
                column = QStringLiteral("ean");
                width = 13;
            }
            // Stored texts carry no trailing blanks: the line cut to the column's width.
            QString wanted = line.left(width);
            while (wanted.endsWith(QLatin1Char(' '))) wanted.chop(1);
            DbError failure;
            const qint64 found = sql_command(
                set,
                QStringLiteral("SELECT klic, nazev, jednotka, sazba_dph FROM katalog WHERE ") +
                    column + QStringLiteral(" = ?"),
                {wanted}, {.cursor = kCursorKatalog}, &failure);
            // A negative result is a failure. If sql_command left no error of its own, a general
            // one is returned so that the caller still gets an error.
            if (found < 0) {
                set.close(kCursorKatalog);
                return failure ? failure : DbError::failed(QStringLiteral("katalog"));
            }
            // No match skips the line before radek is raised, so the inserted items are numbered
            // without gaps. The work cursor is closed on each way out of the lookup.
            if (found == 0) {
                set.close(kCursorKatalog);
                continue;
            }
            Cursor& k = set.cursor(kCursorKatalog);
            // If several rows match, the first one is taken.
            k.first();
            row.append({kKlic, k.text(kKlic)});
            if (c.hasField(QStringLiteral("text")))
                row.append({QStringLiteral("text"), k.text(QStringLiteral("nazev"))});
            if (c.hasField(QStringLiteral("jednotka")))
                row.append({QStringLiteral("jednotka"), k.text(QStringLiteral("jednotka"))});
            if (platce && c.hasField(kSazbaDph)) row.append({kSazbaDph, k.number(kSazbaDph)});
            set.close(kCursorKatalog);
        }
        if (c.hasField(QStringLiteral("symbol")))
            row.append({QStringLiteral("symbol"), QStringLiteral("-")});
        radek += Decimal(1);
        row.append({kRadek, radek});
        if (c.hasField(kMnozstvi)) row.append({kMnozstvi, Decimal(1)});
        if (c.hasField(kSlevaProc)) row.append({kSlevaProc, Decimal(1)});
        if (DbError e = c.appendRow(row)) return e;
        ++inserted;
    }
    if (DbError e = change.commit()) return e;
    // Told after the commit, and also when the text had no usable line at all.
    if (inserted == 0) messages().info(kTextNenalezenyPolozkyKopie, kTitleUpozorneniPolozky);
    return inserted;
}

ItemListResize resizeItemList(const QSize& previous, const QSize& current, const QRect& grid,
                              const std::vector<ItemListControl>& controls, const QSize& minimum) {
    ItemListResize out;
    const int dw = current.width() - previous.width();
    const int dh = current.height() - previous.height();
    // A window shrunk by more than the grid's size leaves it at 0, not at a negative size; the top
    // left corner stays.
    out.grid = QRect(grid.topLeft(),
                     QSize(std::max(0, grid.width() + dw), std::max(0, grid.height() + dh)));
    for (const ItemListControl& c : controls) {
        if (!c.visible || c.rect.width() == 0 || c.rect.left() <= grid.left() || dw == 0) continue;
        out.moved.push_back({c.name, c.rect.translated(dw, 0), true});
    }
    // The minimum can only grow: a grid at left 10 and top 40 asks for 375 by 108, and a larger
    // minimum passed in is kept.
    out.minimum = QSize(std::max(minimum.width(), grid.left() + 365),
                        std::max(minimum.height(), grid.top() + 68));
    return out;
}

}  // namespace zelvar::knih
