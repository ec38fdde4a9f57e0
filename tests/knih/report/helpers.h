// Small builders for the report tests: layouts from JSON text, rows in memory, the texts of
// rendered pages, and the poppler tools that read a PDF back.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "knih/report/report.h"

namespace zelvar::testing {

using namespace zelvar::knih;
using namespace zelvar::knih::report;

inline Layout layoutFrom(const QByteArray& json, LayoutKind kind = LayoutKind::Report) {
    auto l = parseLayout(json, kind, QStringLiteral("Test"));
    EXPECT_TRUE(l.ok()) << l.error().message.toStdString();
    return l.ok() ? l.value() : Layout();
}

inline Document renderOk(const Layout& layout, RowSource& rows, const ReportContext& context = {},
                         const RenderOptions& options = {}) {
    auto d = LayoutRenderer::render(layout, rows, context, options);
    EXPECT_TRUE(d.ok()) << d.error().message.toStdString();
    return d.ok() ? d.value() : Document();
}

// Rows of one or more fields from a table of values.
inline ValueRows rowsOf(const QString& alias, const QStringList& fields,
                        std::vector<std::vector<Value>> rows) {
    return ValueRows(alias, fields, std::move(rows));
}

inline QStringList allText(const Document& d) {
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p) out += d.pageText(p);
    return out;
}

inline Decimal dec(const char* s) { return Decimal::fromString(QString::fromUtf8(s)); }

// Runs a poppler tool (pdftotext, pdfinfo) on a file and returns its standard output.
inline QString poppler(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    EXPECT_FALSE(exe.isEmpty()) << tool.toStdString()
                                << " missing: scripts/install-deps.sh installs poppler-utils";
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& file) {
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace zelvar::testing
