// The title window `qvtitulni`: the program's name, version and build date and the information
// text, waiting until the user continues into the program ("Pokračovat") or ends it ("Konec",
// Esc, Alt+F4, the close box). Before it shows itself the version globals and SQL mode are set;
// when the program files on disk belong to a newer build, it says so and ends this run. With
// the mode INITAPI it only sets the globals. On the offscreen platform or with
// ZELVAR_AUTOSTART=1 it continues by itself.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelvar::shell {

inline const QString kTitulniCaption = QStringLiteral("ZELVAR - účetní a evidenční systém");
inline const QString kTitulniHelpTopic = QStringLiteral("Úvod do aplikace ZELVAR");

class Qvtitulni : public QDialog {
    Q_OBJECT
public:
    explicit Qvtitulni(QWidget* parent = nullptr);

    // Sets the globals, checks the build on disk and shows the window modally; true when the
    // run goes on into the program. INITAPI: the globals only, true.
    static bool run(const QString& mode = {});

    QString p_cisverze;
    QString p_datumverze;
    int p_height = 0;
    int p_width = 0;

    QPushButton* start() const { return start_; }
    QPushButton* napoveda() const { return napoveda_; }
    QPushButton* konec() const { return konec_; }
    QPlainTextEdit* edtbox1() const { return edtbox1_; }
    QLabel* www() const { return www_; }
    QLabel* lblSqlVerze() const { return sql_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();

    QPushButton* start_ = nullptr;
    QPushButton* napoveda_ = nullptr;
    QPushButton* konec_ = nullptr;
    QPlainTextEdit* edtbox1_ = nullptr;
    QLabel* www_ = nullptr;
    QLabel* sql_ = nullptr;
    QPalette wwwPalette_;
};

// True when windows that wait for the user go on by themselves (no display or autostart).
bool autostart();

}  // namespace zelvar::shell
