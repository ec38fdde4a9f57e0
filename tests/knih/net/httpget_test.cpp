// The download window and its transfer against a loopback HTTP stub.
#include "knih/net/ui/httpget.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>

#include "fakes.h"
#include "httpstub.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::net;

// Gives empty bytes for a missing file as well as for an empty one, so the tests ask QFile::exists
// separately where the difference matters.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own fakes and its own stub server, so requests and messages are counted from
// zero.
class Download : public ::testing::Test {
protected:
    ScopedFakes fakes;
    HttpStub stub{[](const StubRequest& r) {
        if (r.path == "/kody.csv") return HttpStub::answer(200, "0100;Komerční banka\n");
        if (r.path == "/bezdelky") return HttpStub::answer(200, "obsah", {}, false);
        if (r.path == "/prazdny") return HttpStub::answer(200, {});
        // Written by hand because the header has to disagree with the body: it promises 100 bytes
        // and 10 follow.
        if (r.path == "/useknuty")
            return QByteArray("HTTP/1.1 200 X\r\nContent-Length: 100\r\n\r\njen deset.");
        return HttpStub::answer(404, "<html>nenalezeno</html>");
    }};
    // Uses a fresh HttpDownload for each call, so nothing carries over between two fetches in one
    // test. The caption callback is installed only when the caller passes a list to collect into.
    bool fetch(const QString& path, const QString& target, QStringList* captions = nullptr) {
        HttpDownload d;
        d.port = stub.port();
        if (captions) d.onCaption = [captions](const QString& c) { *captions << c; };
        return d.run(QStringLiteral("127.0.0.1"), path, target);
    }
};

TEST_F(Download, WritesTheFileIntoANewFolder) {
    QStringList captions;
    // The folder tmp/nova does not exist yet, so the download has to create it before it can
    // write.
    const QString target = fakes.path(QStringLiteral("tmp/nova/kody.csv"));
    EXPECT_TRUE(fetch(QStringLiteral("/kody.csv"), target, &captions));
    EXPECT_EQ(readAll(target), QStringLiteral("0100;Komerční banka\n").toUtf8());
    EXPECT_EQ(captions, (QStringList{kCaptionConnecting, kCaptionSearching, kCaptionDownloading}));
    const StubRequest r = stub.requests().at(0);
    // The expected strings are in lower case, as the stub's headers hold them. A request of
    // version 1.0 rules out a chunked answer, which fits the rule below that an answer without
    // Content-Length fails.
    EXPECT_TRUE(r.headers.startsWith("get /kody.csv http/1.0"));
    EXPECT_TRUE(r.headers.contains("user-agent: zelvar-ucetni a evidencni system"));
    EXPECT_TRUE(r.headers.contains("referer: zelvar-ucetni a evidencni system"));
    EXPECT_TRUE(r.headers.contains("pragma: no-cache"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(Download, FailuresOfTheAnswer) {
    // The steps share this target and depend on their order: the first must leave no file, the
    // second creates an empty one, and the third starts from known old content.
    const QString target = fakes.path(QStringLiteral("cil.txt"));
    // No Content-Length: the file created is deleted again.
    EXPECT_FALSE(fetch(QStringLiteral("/bezdelky"), target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoLength});
    // Length 0: an empty file and success.
    EXPECT_TRUE(fetch(QStringLiteral("/prazdny"), target));
    EXPECT_TRUE(QFile::exists(target));
    // The existence check above is needed as well, because QFileInfo::size() is 0 for a missing
    // file too.
    EXPECT_EQ(QFileInfo(target).size(), 0);
    // An error status is a failure and leaves the existing file as it was.
    fakes.writeFile(QStringLiteral("cil.txt"), "stará data");
    EXPECT_FALSE(fetch(QStringLiteral("/chybi"), target));
    EXPECT_EQ(readAll(target), QByteArray("stará data"));
    // Messages pile up over the whole test, hence last() here, where the first step could compare
    // the full list.
    EXPECT_EQ(fakes.messages->texts().last(), downloadStatusText(404));
}

TEST_F(Download, AnAnswerCutShortLeavesNoFile) {
    const QString target = fakes.path(QStringLiteral("cil.txt"));
    EXPECT_FALSE(fetch(QStringLiteral("/useknuty"), target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextDownloadFailed});
}

TEST_F(Download, NoServer) {
    HttpDownload d;
    d.port = 1;  // nothing listens there
    EXPECT_FALSE(d.run(QStringLiteral("127.0.0.1"), QStringLiteral("/a"), fakes.path("a")));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextDownloadNoConnection + "127.0.0.1"});
}

TEST_F(Download, WindowFillsItsBarAndGivesTheResult) {
    HttpGet w;
    // The port has to be set before transfer(), which does the actual download. start() just opens
    // the window, with the bar still at width 0.
    w.download().port = stub.port();
    ASSERT_TRUE(w.start({QStringLiteral("http_get"),
                         {QStringLiteral("127.0.0.1"), QStringLiteral("/kody.csv"),
                          fakes.path(QStringLiteral("k.csv"))},
                         zelvar::knih::OpenMode::Plain}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stažení souboru"));
    EXPECT_EQ(w.sloupec()->width(), 0);
    EXPECT_TRUE(w.transfer());
    EXPECT_TRUE(w.p_ok);
    // A finished bar is 6 narrower than its frame, not equal to it.
    EXPECT_EQ(w.sloupec()->width(), w.ramek()->width() - 6);
    // The title is back to its first text after the transfer, so no progress caption is left
    // standing.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stažení souboru"));
}

}  // namespace
}  // namespace zelvar::testing
