// What an audit-log row is about: the kind of record (which gives the words after the action
// word, " faktury vystavené", " skladové prodejky", ...) and the record's document number,
// IČO, personal number, name and amount. A caller names the subject itself, or takes it from
// the current row of a table by the rules of the audit log (`fromRecord`).
#pragma once

#include <QString>

#include "knih/core/decimal.h"

namespace zelvar::knih {

class Cursor;

enum class AuditKind {
    None,                 // no words appended
    FakturaVystavena,     // fakvyst
    FakturaPrijata,       // fakprij
    Pokladna,             // pokladna
    Banka,                // banka
    Interni,              // interni
    ObjednavkaVystavena,  // objvyst
    ObjednavkaPrijata,    // objprij
    SkladovaPrijemka,     // skldokla, druh P
    SkladovaProdejka,     // skldokla, a retail sale document (prodejka)
    SkladovaVydejka,      // skldokla, druh V
    Adresa,               // adresy
    Mzdy,                 // mzdy1, with the payroll period
    Personalistika,       // personal
    Doklad,               // c_kontace
};

struct AuditSubject {
    AuditKind kind = AuditKind::None;
    QString doklad;
    QString ico;
    QString os_cislo;
    QString adresa;
    Decimal cena;
    QString obdobi;  // Mzdy: the payroll period as yyyymm

    // The words appended to the action word (" mzdy 2024/01" for payroll).
    QString suffix() const;

    // The subject of the current row of `record`, by its alias (else its table's name):
    // fakvyst, fakprij, pokladna (doklad, ico, adresa1, celkem), banka (doklad, celkem),
    // interni, objvyst, objprij, skldokla (as fakvyst), adresy (ico, adresa1), mzdy1
    // (os_cislo, the sum hm_celkem + mm_celkem + um_celkem, and the name from the current row
    // of `personal` when that row is the employee's), personal (cislo, prijmeni and jmeno),
    // c_kontace (doklad).
    // Any other alias gives the empty subject.
    static AuditSubject fromRecord(const Cursor& record, const Cursor* personal = nullptr);
};

}  // namespace zelvar::knih
