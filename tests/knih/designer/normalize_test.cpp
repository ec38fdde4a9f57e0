// The printer settings of a folder's report layouts after the designer: the page format kept
// (A4 when none) or removed for "XModifikace", device bindings dropped, and only report layouts
// changed today touched.
#include "knih/designer/normalize.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "knih/report/layout.h"

namespace zelvar::knih::designer {
namespace {

// Two tests cover the normalizer at two levels. The first hands JSON roots to
// normalizePrinterSettings, which edits them in place and returns whether it changed anything, and
// compares the whole result. The second runs normalizeFolder over files with set modification
// times and reads them back from disk. This parser reports no error: a mistyped literal becomes an
// empty object, so a broken case could pass for {}.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(NormalizeTest, PageFormatIsKeptSetToA4OrRemoved) {
    struct Case {
        const char* name;
        const char* before;
        bool bezPaperSize;
        // A nullptr expects a false return and an untouched root, while R"({})" expects a change
        // that leaves nothing.
        const char* after;  // nullptr: unchanged
    };
    // Width 100 with height 50 counts as a paper size and stays, but width 100 alone is dropped
    // and replaced by A4. When the format is removed, a page holding margins survives with just
    // those, and a page left empty goes too.
    const std::vector<Case> cases{
        {"driver data go, orientation and size stay",
         R"({"page": {"size": "A5", "orientation": "landscape", "printer": "HP", "copies": 2,
             "margins": {"left": 5}}})",
         false, R"({"page": {"size": "A5", "orientation": "landscape", "margins": {"left": 5}}})"},
        {"no paper size: A4", R"({"page": {"orientation": "landscape"}})", false,
         R"({"page": {"size": "A4", "orientation": "landscape"}})"},
        {"no page at all: A4", R"({"bands": {}})", false,
         R"({"bands": {}, "page": {"size": "A4"}})"},
        {"own width and height are a paper size", R"({"page": {"width": 100, "height": 50}})",
         false, nullptr},
        {"a width alone is none", R"({"page": {"width": 100}})", false,
         R"({"page": {"size": "A4"}})"},
        {"already clean", R"({"page": {"size": "A4"}})", false, nullptr},
        {"XModifikace: no page format, orientation included",
         R"({"page": {"size": "A4", "orientation": "landscape", "margins": {"top": 3}}})", true,
         R"({"page": {"margins": {"top": 3}}})"},
        {"XModifikace: nothing left", R"({"page": {"size": "A4", "orientation": "portrait"}})",
         true, R"({})"},
        {"XModifikace: nothing to do", R"({"title": "x"})", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject root = parse(c.before);
        const bool changed = normalizePrinterSettings(root, c.bezPaperSize);
        EXPECT_EQ(changed, c.after != nullptr);
        EXPECT_EQ(root, c.after ? parse(c.after) : parse(c.before));
    }
}

TEST(NormalizeTest, OnlyReportLayoutsChangedTodayAreRewritten) {
    QTemporaryDir dir;
    const QString noSize = R"({"page": {"orientation": "landscape"},
        "bands": {"detail": {"height": 5}}})";
    // An ASSERT in here leaves the lambda alone, so the test would run on after a failed write.
    auto write = [&](const QString& file, const QString& text, const QDateTime& when) {
        QFile f(QDir(dir.path()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        // The content is closed first so that a late flush cannot move the time set below.
        // ReadWrite reopens the file without truncating it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime today(QDate(2024, 3, 4), QTime(9, 0));
    write("Dnes.report.json", noSize, today);
    write("Vcera.report.json", noSize, today.addDays(-1));
    write("Stitky.label.json", R"({"label": {"columns": 2}, "bands": {"detail": {"height": 5}}})",
          today);
    // Unreadable JSON dated today must neither stop the run, set the error nor appear among the
    // changed names.
    write("Rozbita.report.json", "není JSON", today);

    // The day is passed in, so the result doesn't depend on the real clock.
    const NormalizeResult r = normalizeFolder(dir.path(), false, today.date());
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.changed, QStringList{"Dnes"});
    auto layout = report::loadLayout(QDir(dir.path()).filePath("Dnes.report.json"));
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_GT(layout.value().page.size.width(), layout.value().page.size.height());  // landscape
    auto read = [&](const char* file) {
        QFile f(QDir(dir.path()).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    };
    EXPECT_EQ(read("Dnes.report.json").value("page").toObject().value("size").toString(), "A4");
    EXPECT_FALSE(read("Vcera.report.json").value("page").toObject().contains("size"));
    // The label file also has today's date and no page, so being treated as a report would give it
    // a size.
    EXPECT_FALSE(read("Stitky.label.json").contains("page"));
}

}  // namespace
}  // namespace zelvar::knih::designer
