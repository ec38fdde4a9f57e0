// The About dialog `qvoapl` and the news prompt `qvaktuality`.
#pragma once

#include <functional>

#include "knih/ui/fapp.h"
#include "shell/panes/qvaktuality.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelvar::shell::panes {

inline const QString kMakerWeb = QStringLiteral("www.morvane.cz");

// "ZELVAR - účetní a evidenční systém": the distributor's and the maker's contacts, the web
// link, the version and its date.
class Qvoapl : public knih::FBase {
    Q_OBJECT
public:
    explicit Qvoapl(QWidget* parent = nullptr);

    QLabel* LblWeb;
    QLabel* LblCisVerze;
    QLabel* LblDatumVerze;
    QPushButton* Cmdbutt1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Aktuální informace": shown only when due; returns the address of the news page to open, or
// an empty text.
class Qvaktuality : public knih::FApp {
    Q_OBJECT
public:
    explicit Qvaktuality(QWidget* parent = nullptr);

    QPlainTextEdit* EdtText;
    QComboBox* CobInterval;
    QPushButton* CmdOK;

    NewsState state;
    QString p_wwwadresa;

    // The connection check before the prompt shows; the program's default asks the maker's
    // site through the connection probe.
    static std::function<bool()>& connectionCheck();
    bool centreOnOpen() const override { return true; }

    void ok();
    // Opens the address over https through the shell.
    static void zobrazwww(const QString& address);

protected:
    bool init(const knih::WindowRequest& request) override;

private:
    QString path_;
    NewsChoice choice_;
    bool chosen_ = false;
};

// Offers the news prompt and opens the page the user chose.
void offerNews();

}  // namespace zelvar::shell::panes
