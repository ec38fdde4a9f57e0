// `http_get`, the download window "Stažení souboru": modal, centred, without buttons; in its
// first activation it fetches one file (server, path on the server, target file) with the bar
// `sloupec` growing inside the frame `ramek`, then closes itself and gives `p_ok`.
#pragma once

#include "knih/net/httpdownload.h"
#include "knih/ui/fapp.h"

class QFrame;

namespace zelvar::knih::net {

class HttpGet : public FApp {
    Q_OBJECT

public:
    explicit HttpGet(QWidget* parent = nullptr);
    bool centreOnOpen() const override { return true; }

    QString p_server;
    QString p_zdroj;
    QString p_cil;
    bool p_ok = false;

    // The transfer (run by the first activation; tests call it directly).
    bool transfer();
    QFrame* ramek() const { return ramek_; }
    QFrame* sloupec() const { return sloupec_; }
    HttpDownload& download() { return download_; }

protected:
    bool init(const WindowRequest& request) override;
    void showEvent(QShowEvent* e) override;

private:
    HttpDownload download_;
    QFrame* ramek_;
    QFrame* sloupec_;
    bool ran_ = false;
};

// Opens the window modally over `parent` and returns whether the file was written.
bool http_get(const QString& server, const QString& zdroj, const QString& cil,
              QWidget* parent = nullptr);

// Registers `http_get` in the window registry.
void registerNetWindows();

}  // namespace zelvar::knih::net
