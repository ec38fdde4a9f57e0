// `dokladyodeslatmailem`: every document of a list e-mailed one after another through the
// list's print path. The list is checked first (one date of issue unless it is a "SEZNAM"
// list limited by a condition, an e-mail address with "@" for every partner) and the user
// confirms; nothing is sent before that. The loop runs while the batch state `g_tiskblok`
// of the application state is not empty: it starts as "START_MAIL", the print dialog makes it
// "CYKLUS_MAIL" when the user sends the first document and empties it on "Přerušit".
#pragma once

#include <QString>

#include "knih/data/dataset.h"
#include "knih/data/error.h"

namespace zelvar::knih {

inline const QString kTextMailOneDate = QStringLiteral(
    "Hromadné odeslání dokladů je možné pouze pro výběr se shodným datem vystavení.");
inline const QString kTextMailNoAddress =
    QStringLiteral("V seznamu jsou doklady bez e-mailové adresy.");
inline const QString kTitleMailQuestion = QStringLiteral("Upozornění");
inline const QString kTiskblokStartMail = QStringLiteral("START_MAIL");

// "Opravdu provést hromadné odeslání (3) dokladů e-mailem?"
QString mailQuestion(qint64 count);
// "Odesílám doklad číslo "FV24001" 2/3"
QString mailNotice(const QString& doklad, qint64 place, qint64 count);

// The list window as the mailing sees it.
class MailingList {
public:
    virtual ~MailingList() = default;
    virtual DataSet& dataSet() = 0;
    // The list's rows (its grid's record source) with `doklad`, `dat_vyst`, `ico`, `adresa1`.
    virtual Cursor& rows() = 0;
    // Opened in mode "SEZNAM" with a condition: mailed whatever the dates.
    virtual bool limitedByCondition() const = 0;
    // Moves the list (cursor and grid) to the row.
    virtual void goTo(qint64 recno) = 0;
    virtual void activate() = 0;
};

// The list's print menu handler `mytisk_menu` for the current document: it opens the print
// dialog, which moves `g_tiskblok` on as described above.
class PrintPath {
public:
    virtual ~PrintPath() = default;
    virtual void mytisk_menu(const QString& parameter) = 0;
};

// Stands in for the print path until the print dialog sends mail: it ends the batch at once,
// so nothing is sent.
class StubPrintPath : public PrintPath {
public:
    void mytisk_menu(const QString& parameter) override;
};

// Mails every document of the list with the print parameter ("formfaktura", "doklad",
// "skldoklad"). A failure to read the address book is returned; nothing is sent then.
DbError dokladyodeslatmailem(MailingList& list, PrintPath& print, const QString& parameter);

}  // namespace zelvar::knih
