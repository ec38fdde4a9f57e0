// A window registry that records what the desktop parts open and bring forward, and keeps the
// windows "open" with the book they were opened for.
#pragma once

#include <QStringList>
#include <ostream>
#include <vector>

#include "shell/desktop/desktopcontext.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::testing {

class FakeDesktopWindows : public shell::desktop::DesktopWindows {
public:
    // The source tells apart two windows of the same name, such as the lists of two invoice books.
    struct Win {
        QString name;
        QString source;
        knih::WindowArgs args;
    };
    std::vector<Win> windows;
    QStringList log;  // "open faktury: false, \"fakvyst\"", "front pristupy"
    // When false, open still logs and reports success but keeps no window, so the same name is not
    // found as open next time.
    bool keepOpen = true;

    // Puts a window in place as already open, without an entry in the log.
    void add(const QString& name, const QString& source = {}) {
        windows.push_back({name, source, {}});
    }
    int count(const QString& name) const {
        int n = 0;
        for (const Win& w : windows) n += w.name.compare(name, Qt::CaseInsensitive) == 0;
        return n;
    }

    bool isOpen(const QString& name) const override { return count(name) > 0; }
    bool bringToFront(const QString& name) override {
        if (!isOpen(name)) return false;
        log << QStringLiteral("front ") + name;
        return true;
    }
    bool bringListToFront(const QString& name, const QString& source) override {
        for (const Win& w : windows) {
            if (w.name.compare(name, Qt::CaseInsensitive) == 0 &&
                w.source.compare(source, Qt::CaseInsensitive) == 0) {
                // Unlike in bringToFront, the entry ends with the source as it was stored, not as
                // it was asked for.
                log << QStringLiteral("front ") + name + QLatin1Char(' ') + w.source;
                return true;
            }
        }
        return false;
    }
    knih::WindowResult open(const QString& name, const knih::WindowArgs& args) override {
        log << QStringLiteral("open ") + name + QStringLiteral(": ") + knih::argumentsText(args);
        if (keepOpen) {
            // The book is the second argument in lower case, or empty when there are fewer than
            // two. An objednavky window is filed as objprij for prijate and as objvyst for
            // anything else, also without arguments, so that a later bringListToFront finds it
            // under that source.
            QString source = args.size() > 1 ? args.at(1).text().toLower() : QString();
            if (name == QLatin1String("objednavky"))
                source = source == QLatin1String("prijate") ? QStringLiteral("objprij")
                                                            : QStringLiteral("objvyst");
            windows.push_back({name, source, args});
        }
        knih::WindowResult r;
        r.opened = true;
        return r;
    }
};

}  // namespace zelvar::testing
