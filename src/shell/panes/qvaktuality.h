// The news prompt `qvaktuality` and the texts of the About dialog `qvoapl` without their
// widgets: when the prompt may show, what each entry of its list does to the next date and the
// interval, and the settings file `ZobrAktuality` of the workstation in Data that keeps them.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace zelvar::shell::panes {

inline const QString kCaptionAktuality = QStringLiteral("Aktuální informace");
inline const QString kAktualityFile = QStringLiteral("ZobrAktuality");
inline const QString kAktualityText = QStringLiteral(
    "Pro stávající uživatele programu připravujeme aktuální informace o novinkách, speciálních "
    "nabídkách a cenových slevách. Tyto informace vám budeme nabízet v pravidelných intervalech. "
    "Pokud si přejete dostávat informace častěji nebo vůbec, zvolte jiný interval zobrazení.");
// The maker's news page, without the scheme; it always opens over https.
inline const QString kNewsAddress = QStringLiteral("www.morvane.cz/aktuality/plna");

// The entries of `CobInterval`, 1 to 5.
QStringList aktualityEntries();

struct NewsState {
    QDate p_datumzobraz;  // invalid: never run
    int p_interval = 2;   // 1 two weeks, 2 a month, 3 two months
};

// Reads and writes the workstation's settings file (Data/ZobrAktuality.<nnn>).
QString aktualityPath();
NewsState readNewsState(const QString& path);
void writeNewsState(const QString& path, const NewsState& state);  // throws SettingsWriteError

// The date after `today` for an interval.
QDate nextNewsDate(int interval, const QDate& today);

// Construction: true when the prompt is to be shown. The first run stores today + 3 months
// with interval 2 (`store` set) and does not show; a future date or no connection does not
// show and stores nothing.
bool newsPromptDue(NewsState& state, const QDate& today, const std::function<bool()>& canConnect,
                   bool& store);

// OK with an entry (1 to 5): the address to open (empty for entry 2), the new state, whether it
// is stored.
struct NewsChoice {
    QString p_wwwadresa;
    NewsState state;
    bool store = false;
};
NewsChoice newsChoose(int entry, const NewsState& state, const QDate& today);

// `zobrazwww`: the address as an https link.
QString newsUrl(const QString& address);

// About dialog texts.
inline const QString kCaptionAbout = QStringLiteral("ZELVAR - účetní a evidenční systém");
QString aboutVersionText(const QString& cisverze);  // "Verze číslo: 2024.1"
QString aboutDateText(const QDate& datumverze);     // "ze dne: 17.04."

}  // namespace zelvar::shell::panes
