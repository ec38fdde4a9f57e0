/*
 * Turns the columns of a list and the rows of its source into the result set `c_Export`, with the
 * rules for masks, formats and names that this needs. exportedColumns picks the columns.
 * buildExportCursor then makes one plan entry per column, gathers the source values in memory, and
 * only after that declares the cursor and appends the rows, because types and widths can depend on
 * the values. exportRule decides whether a column stores its raw value, a rounded number or
 * display text. Between calls nothing is kept but constant patterns and strings in function
 * statics.
 */
#include "knih/export/listcolumns.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "knih/data/dataset.h"
#include "knih/data/store.h"

namespace zelvar::knih {

namespace {

// Rows are read from the list source in batches of this many.
constexpr int kBatch = 256;
// Text columns wider than this go into `c_Export` as memo (the widest text column of a table).
constexpr int kMaxCharWidth = 254;
constexpr int kFirmaWidth = 50;

// The digit marks 9 and # count here as well, because in a text mask they take whatever character
// comes next; nothing checks that it is a digit.
bool isTextPlaceholder(QChar c) {
    return c == u'9' || c == u'#' || c == u'X' || c == u'x' || c == u'!' || c == u'A' ||
           c == u'a' || c == u'N' || c == u'n';
}

QString afterAlias(const QString& name) {
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// An explicit `memoField` wins over the pattern. The pattern accepts line number 1 only:
// "mline(c.poznamka, 1)" gives "c.poznamka", whose alias rowValue strips later, while
// "mline(poznamka, 2)" gives an empty string and the column exports what it shows.
QString memoFieldOf(const ListColumn& column) {
    if (!column.memoField.isEmpty()) return column.memoField;
    static const QRegularExpression re(QStringLiteral("^\\s*mline\\s*\\(\\s*([A-Za-z_][\\w.]*)\\s*,"
                                                      "\\s*1\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(column.controlSource);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString formatCode(const QString& format) { return format.trimmed().toUpper(); }

// --- Number masks ---

QString numberThroughMask(const Decimal& value, const QString& format, const QString& mask) {
    // The mask is split at its first dot and both halves are filled separately. 1234.5 through
    // "999 999.99" is rounded to 1234.50, the integer half becomes "  1 234" and the result is "
    // 1 234,50", as long as the mask itself.
    const QString f = formatCode(format);
    const int point = mask.indexOf(u'.');
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString decMask = point < 0 ? QString() : mask.mid(point + 1);
    auto isDigit = [](QChar c) { return c == u'9' || c == u'#'; };
    const int decimals = int(std::count_if(decMask.begin(), decMask.end(), isDigit));
    const int intPositions = int(std::count_if(intMask.begin(), intMask.end(), isDigit));
    // The test looks at the value before rounding: with "Z" and the mask "9.99", 0 gives four
    // blanks but 0.004 gives "0,00".
    if (f.contains(u'Z') && value.isZero()) return QString(mask.size(), u' ');

    const Decimal rounded = value.round(decimals).withScale(decimals);
    QString digits = rounded.abs().toString();  // "1234.50"
    QString intDigits = digits.section(u'.', 0, 0);
    const QString decDigits = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    const bool negative = rounded.sign() < 0;
    // A mask such as ".99" has no place for the leading zero of 0.50. Without this step the zero
    // would count as an overflow and the result would be asterisks instead of ",50".
    if (intDigits == QLatin1String("0") && decimals > 0 && intPositions == 0) intDigits.clear();
    // The minus sign needs a digit position of its own: "999" holds -12 as "-12", but -123 comes
    // out as "***". This check also guarantees that the loop below places every digit and the
    // sign.
    if (int(intDigits.size()) + (negative ? 1 : 0) > intPositions)
        return QString(mask.size(), u'*');

    // The integer part from the right; the sign takes the first free position left of it.
    QString out(intMask.size(), u' ');
    int next = int(intDigits.size()) - 1;
    bool signPlaced = !negative;
    // With "L" the free positions left of the number are filled with zeros. The sign is placed
    // before them, directly left of the digits, so -5 through "9999" gives "00-5".
    const bool leadingZeros = f.contains(u'L');
    for (int i = int(intMask.size()) - 1; i >= 0; --i) {
        const QChar m = intMask.at(i);
        if (isDigit(m)) {
            if (next >= 0) {
                out[i] = intDigits.at(next--);
            } else if (!signPlaced) {
                out[i] = u'-';
                signPlaced = true;
            } else if (leadingZeros) {
                out[i] = u'0';
            }
        } else if (m == u',') {
            out[i] = u' ';  // thousands are grouped by blanks
        } else {
            out[i] = m;
        }
    }
    if (point < 0) return out;
    QString dec;
    int d = 0;
    // `decDigits` has one digit for each digit position of `decMask`, since the value was brought
    // to exactly that scale above; other characters of the mask do not advance `d`.
    for (const QChar m : decMask) dec += isDigit(m) ? decDigits.at(d++) : m;
    return out + u',' + dec;
}

// A mask with a digit position and no text position; other characters are literals.
bool isNumberMask(const QString& mask) {
    static const QRegularExpression re(QStringLiteral("^[^XxAaNn!]*[9#][^XxAaNn!]*$"));
    return re.match(mask).hasMatch();
}

// The result is as long as the mask: short text is filled up with blanks and text beyond the last
// placeholder is cut off. "12345678" through "99999999/99" gives "12345678/" followed by two
// blanks.
QString textThroughMask(const QString& text, const QString& mask) {
    QString out;
    int next = 0;
    for (const QChar m : mask) {
        if (isTextPlaceholder(m)) {
            QChar c = next < text.size() ? text.at(next++) : u' ';
            if (m == u'!') c = c.toUpper();
            out += c;
        } else {
            out += m;
        }
    }
    return out;
}

QString plainDisplay(const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return textOf(value);
        case ValueType::Number: {
            QString s = numberOf(value).toString();
            s.replace(u'.', u',');
            return s;
        }
        case ValueType::Date:
            return dateOf(value).toText();
        case ValueType::DateTime: {
            const QDateTime t = std::get<QDateTime>(value);
            return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
        }
        case ValueType::Logical:
            return logicalOf(value) ? QStringLiteral("Ano") : QStringLiteral("Ne");
    }
    return {};
}

// --- c_Export columns ---

struct Planned {
    ListColumn column;
    ExportRule rule = ExportRule::Value;
    QString memo;                       // the memo exported whole
    // Points into the table definition of the source cursor, so a plan entry must not outlive that
    // cursor.
    const ColumnDef* source = nullptr;  // the field's declaration (Value rule on a field)
    int decimals = 0;                   // Rounded
};

// The declaration is chosen in order: a whole memo becomes a memo column, an untransformed field
// keeps the type, width and decimals of its source, and everything else is derived from the
// gathered values.
ColumnDef inferColumn(const QString& name, const Planned& p, const std::vector<Value>& values) {
    ColumnDef def;
    def.name = name;
    if (!p.memo.isEmpty()) {
        def.type = ColumnType::Memo;
        return def;
    }
    if (p.source && p.rule == ExportRule::Value) {
        def.type = p.source->type;
        def.width = p.source->width;
        def.decimals = p.source->decimals;
        return def;
    }
    // The first value that is not null decides the type for the whole column; a column without
    // such a value is declared as text.
    ValueType type = ValueType::Null;
    for (const Value& v : values)
        if (!isNull(v)) {
            type = typeOf(v);
            break;
        }
    switch (type) {
        case ValueType::Null:
        case ValueType::Text: {
            // Starting at 1 keeps a column of empty texts from getting width 0.
            int width = 1;
            for (const Value& v : values) width = std::max(width, int(textOf(v).size()));
            def.type = width > kMaxCharWidth ? ColumnType::Memo : ColumnType::Char;
            def.width = def.type == ColumnType::Char ? width : 0;
            return def;
        }
        case ValueType::Number: {
            // A rounded column keeps the decimals of its mask even if its values have fewer;
            // otherwise the largest scale found counts.
            int decimals = p.rule == ExportRule::Rounded ? p.decimals : 0;
            if (p.rule != ExportRule::Rounded)
                for (const Value& v : values) decimals = std::max(decimals, numberOf(v).scale());
            // The width covers the longest value at the common scale plus one spare position. For
            // 5 and -12.50 the scale is 2, "5.00" needs 5 and "-12.50" needs 7, so the column gets
            // width 7 with 2 decimals.
            int width = decimals > 0 ? decimals + 3 : 2;
            for (const Value& v : values)
                width = std::max(width, int(numberOf(v).withScale(decimals).toString().size()) + 1);
            def.type = ColumnType::Numeric;
            def.width = width;
            def.decimals = decimals;
            return def;
        }
        case ValueType::Date:
            def.type = ColumnType::Date;
            return def;
        case ValueType::DateTime:
            def.type = ColumnType::DateTime;
            return def;
        case ValueType::Logical:
            def.type = ColumnType::Logical;
            return def;
    }
    return def;
}

}  // namespace

std::vector<ListColumn> inDisplayOrder(std::vector<ListColumn> columns) {
    // The sort has to be stable: exportedColumns cuts the list after a number of columns, and
    // columns that share a position must not change places around that cut.
    std::stable_sort(columns.begin(), columns.end(), [](const ListColumn& a, const ListColumn& b) {
        return a.position < b.position;
    });
    return columns;
}

Value rowValue(const Cursor::RowData& row, const TableDef& table, const QString& field) {
    // The alias is dropped without being compared with the table, so "x.doklad" and "doklad" read
    // the same column. Names are matched in lower case.
    const QString name = afterAlias(field.trimmed()).toLower();
    // The `id` comes from the record number and `guid` from the row itself, so both are answered
    // before the column lookup.
    if (name == kIdColumn) return Decimal(int64_t(row.recno));
    if (name == kGuidColumn) return row.guid;
    const int i = table.columnIndex(name);
    if (i < 0 || size_t(i) >= row.values.size()) return {};
    return row.values[size_t(i)];
}

// The part before the last dot must be checked too. For "fakvyst.celkem - fakvyst.uhrazeno" the
// last part, "uhrazeno", is a proper name, and only the rest, which is no single alias, shows that
// this is an expression.
QString plainField(const QString& controlSource, const TableDef& table) {
    const QString s = controlSource.trimmed();
    const QString name = afterAlias(s);
    if (!isIdentifier(name)) return {};
    const QString prefix = s.left(s.size() - name.size());
    if (!prefix.isEmpty() && !isIdentifier(prefix.chopped(1))) return {};
    const QString lower = name.toLower();
    if (lower == kIdColumn || lower == kGuidColumn || table.findColumn(lower)) return lower;
    return {};
}

// An expression takes precedence, even when the control source also names a field. Without one, a
// control source that names no known field yields null.
Value columnValue(const ListColumn& column, const Cursor::RowData& row, const TableDef& table) {
    if (column.expression) return column.expression(row, table);
    return rowValue(row, table, column.controlSource);
}

QString exportColumnName(const QString& caption) {
    // Trimming comes first so that outer blanks do not turn into underscores. A dot at the end
    // does leave one: "Č. dokl." gives "Č_dokl_".
    QString s = caption.trimmed();
    s.replace(u' ', u'_');
    s.replace(u'.', u'_');
    static const QString dropped = QStringLiteral("-,/\\():;%+§");
    QString kept;
    for (const QChar c : s)
        if (!dropped.contains(c)) kept += c;
    // Every run of underscores becomes one, so "A - B" and "A  -  B" both give "A_B".
    while (kept.contains(QLatin1String("__")))
        kept.replace(QLatin1String("__"), QLatin1String("_"));
    kept.replace(QLatin1String("_,"), QLatin1String(","));
    return kept;
}

bool isExportable(const ListColumn& column) {
    const QString source = column.controlSource.trimmed().toLower();
    // Without a control source there is no field to read, so such a column can only be exported
    // through its expression.
    if (source.isEmpty()) return column.isExpression();
    if (source.contains(QLatin1String("recno(")) || source.contains(QLatin1String("max(")))
        return false;
    // The permitted references are cut out of a copy, and whatever `thisform` is left rules the
    // column out. "round(celkem, thisform.p_zaokrvykaz)" passes. The closing word boundary keeps a
    // longer name that merely starts with `txtsklad` from being taken for the permitted field.
    static const QRegularExpression allowed(
        QStringLiteral("thisform\\s*\\.\\s*(txtsklad(\\s*\\.\\s*value)?|p_zaokrvykaz)\\b"));
    QString rest = source;
    rest.remove(allowed);
    return !rest.contains(QLatin1String("thisform"));
}

// "99.99" gives 2. An empty mask gives nullopt, and so does "999 999.99" because of its blank;
// exportRule therefore exports a column with that mask as text, not as a rounded number.
std::optional<int> maskDecimals(const QString& inputMask) {
    static const QRegularExpression re(QStringLiteral("^[9.]+$"));
    if (!re.match(inputMask).hasMatch()) return std::nullopt;
    const int dot = int(inputMask.lastIndexOf(u'.'));
    return dot < 0 ? 0 : int(inputMask.size()) - dot - 1;
}

// The registration number is tested first, so its own format and mask have no influence. A format
// of "Z" counts as plain because it only affects how zero is displayed: a column exported by value
// or rounded keeps its zeros as numbers.
ExportRule exportRule(const ListColumn& column, const QString& windowName) {
    if (windowName.compare(QLatin1String("adresy"), Qt::CaseInsensitive) == 0 &&
        afterAlias(column.controlSource.trimmed())
                .compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0)
        return ExportRule::Ico;
    const QString f = formatCode(column.format);
    const bool plainFormat = f.isEmpty() || f == QLatin1String("Z");
    if (plainFormat && column.inputMask.isEmpty()) return ExportRule::Value;
    if (plainFormat && maskDecimals(column.inputMask)) return ExportRule::Rounded;
    return ExportRule::Text;
}

QString transformValue(const Value& value, const QString& format, const QString& inputMask) {
    const QString f = formatCode(format);
    if (typeOf(value) == ValueType::Number) {
        const Decimal n = numberOf(value);
        // A number mask settles the result completely, including "Z" and "L". If the mask also has
        // text placeholders, a number ignores it and is shown as without a mask.
        if (!inputMask.isEmpty() && isNumberMask(inputMask))
            return numberThroughMask(n, format, inputMask);
        if (f.contains(u'Z') && n.isZero()) return {};
    }
    QString text = plainDisplay(value);
    // Trimming precedes the mask, otherwise leading blanks would use up its positions.
    if (typeOf(value) == ValueType::Text && f.contains(u'T')) text = text.trimmed();
    if (!inputMask.isEmpty() && typeOf(value) == ValueType::Text)
        text = textThroughMask(text, inputMask);
    // Upper case comes last and so also changes letters that the mask itself put in.
    if (f.contains(u'!')) text = text.toUpper();
    return text;
}

// An empty or absent entry in `names` falls back to the name in the cursor; an index outside both
// gives an empty string.
QString ExportSource::displayName(int column) const {
    if (column >= 0 && column < names.size() && !names.at(column).isEmpty())
        return names.at(column);
    if (!cursor) return {};
    const auto& cols = cursor->table().columns();
    return column >= 0 && size_t(column) < cols.size() ? cols[size_t(column)].name : QString();
}

// The limit counts display positions, not exported columns: with a `count` of 3 and "recno()" in
// second place, two columns come back.
std::vector<ListColumn> exportedColumns(const std::vector<ListColumn>& columns, int count) {
    std::vector<ListColumn> out;
    const std::vector<ListColumn> ordered = inDisplayOrder(columns);
    for (int i = 0; i < count && size_t(i) < ordered.size(); ++i)
        if (isExportable(ordered[size_t(i)])) out.push_back(ordered[size_t(i)]);
    return out;
}

Result<ExportSource> buildExportCursor(DataSet& set, const Cursor& source,
                                       const std::vector<ListColumn>& exported,
                                       const ExportBuild& options) {
    const TableDef& table = source.table();
    std::vector<Planned> plan;
    for (const ListColumn& c : exported) {
        Planned p;
        p.column = c;
        p.rule = exportRule(c, options.windowName);
        // Only this rule can take the whole memo. With a mask or a further format, the column
        // exports the display text of what it shows instead.
        if (p.rule == ExportRule::Value) {
            p.memo = memoFieldOf(c);
            // The value of an expression column need not match any field's declaration, so its
            // type is left to inferColumn even if its control source looks like a field.
            if (!c.isExpression()) {
                const QString field = plainField(c.controlSource, table);
                if (!field.isEmpty()) p.source = table.findColumn(field);
            }
        }
        // exportRule returns Rounded only when maskDecimals has a result, so the optional holds a
        // value here.
        if (p.rule == ExportRule::Rounded) p.decimals = *maskDecimals(c.inputMask);
        plan.push_back(std::move(p));
    }
    // The partner column is always the last one, both in `values` and in the definition.
    const bool withFirma = options.allColumns && bool(options.firma);

    // Values column by column.
    const size_t columnCount = plan.size() + (withFirma ? 1 : 0);
    std::vector<std::vector<Value>> values(columnCount);
    const qint64 rows = source.count();
    for (qint64 pos = 0; pos < rows; pos += kBatch) {
        for (const Cursor::RowData& row : source.rowsAt(pos, kBatch)) {
            for (size_t i = 0; i < plan.size(); ++i) {
                const Planned& p = plan[i];
                Value v;
                switch (p.rule) {
                    case ExportRule::Value:
                        v = p.memo.isEmpty() ? columnValue(p.column, row, table)
                                             : rowValue(row, table, p.memo);
                        break;
                    case ExportRule::Rounded:
                        v = columnValue(p.column, row, table);
                        // Values that are not numbers, such as null, are stored unrounded.
                        if (typeOf(v) == ValueType::Number) v = numberOf(v).round(p.decimals);
                        break;
                    case ExportRule::Text:
                        v = transformValue(columnValue(p.column, row, table), p.column.format,
                                           p.column.inputMask);
                        break;
                    case ExportRule::Ico:
                        v = transformValue(textOf(columnValue(p.column, row, table)), {},
                                           QStringLiteral("99999999/99"));
                        break;
                }
                values[i].push_back(std::move(v));
            }
            if (withFirma)
                values.back().push_back(
                    options.firma(row, table).left(kFirmaWidth).leftJustified(kFirmaWidth));
        }
    }

    // Names: after the headers, each once; `id` and `guid` belong to the cursor itself.
    QSet<QString> taken{kIdColumn, kGuidColumn};
    QStringList names;
    auto unique = [&taken](QString name) {
        const QString base = name;
        // The number is appended to the original name, not to the previous attempt: three headers
        // "Cena" give "Cena", "Cena_2" and "Cena_3".
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + u'_' + QString::number(n);
        taken.insert(name.toLower());
        return name;
    };
    TableDef def(kExportCursor, QString());
    for (size_t i = 0; i < plan.size(); ++i) {
        QString name = exportColumnName(plan[i].column.caption);
        // A header made up only of dropped characters, such as "%", leaves no name. The number is
        // the column's place among the exported columns, not its display position.
        if (name.isEmpty()) name = QStringLiteral("Sloupec") + QString::number(i + 1);
        name = unique(name);
        names << name;
        def.column(inferColumn(name, plan[i], values[i]));
    }
    if (withFirma) {
        const QString name = unique(QStringLiteral("Firma"));
        names << name;
        def.c(name, kFirmaWidth);
    }

    // The previous result set is closed only now, after all source values have been gathered, and
    // before a cursor of the same name is created.
    set.close(kExportCursor);
    Result<Cursor*> made = set.createCursor(def);
    if (!made) return made.error();
    Cursor* out = made.value();
    {
        // All rows go in under one transaction, and a failed append returns before the commit. The
        // block ends the transaction's lifetime before the cursor is moved to its first row.
        Transaction t(out->store());
        if (!t) return t.error();
        QList<std::pair<QString, Value>> row;
        // The second condition stops at the rows actually gathered, should fewer have come back
        // than `count` announced. With no columns, `values[0]` does not exist and is not touched.
        for (size_t r = 0; r < size_t(rows) && (columnCount == 0 || r < values[0].size()); ++r) {
            row.clear();
            // Columns were declared in plan order with `Firma` last, so index `i` means the same
            // column in `def` and in `values`.
            for (size_t i = 0; i < columnCount; ++i)
                row.append({def.columns()[i].name, values[i][r]});
            if (DbError e = out->appendRow(row)) return e;
        }
        if (DbError e = t.commit()) return e;
    }
    out->first();
    return ExportSource{out, names};
}

}  // namespace zelvar::knih
