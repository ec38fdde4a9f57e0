// The SQL synchronisation log: the table `SQLzmeny` of the company database, one row per
// change of a main record (table, record id, action), and `zapissqlzmeny`, which the windows
// call after saving or deleting such a record. The mirroring into SQL Server it would feed is
// never switched on, so the call only normalises its action and writes nothing; the table
// exists because the document windows open it.
#pragma once

#include <QString>

#include "knih/data/schema.h"

namespace zelvar::knih {

// Declares `sqlzmeny` (qvrs): `tabulka`, `id_veta`, `akce`. The server's number of a logged row
// is the table's own record number `id`.
void declareSqlZmenyTable(Schema& schema);

// The action as the log would keep it: empty gives "OPRAVIT", any other text in capitals,
// "KOPIROVAT" counts as "PRIDAT". Nothing is written.
QString zapissqlzmeny(const QString& p_tabulka, const QString& p_akce);

}  // namespace zelvar::knih
