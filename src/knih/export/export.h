// The list export library: the columns a list window hands over (listcolumns.h), the export
// result set `c_Export` and the list's `export` (listexport.h), the file export `export` with
// its formats csv, txt, htm, xml, dbf with memo and xlsx (exportfile.h, writers.h), the column
// totals `sumagrid` (sumagrid.h), the item labels `ean_kody_stitky` (labels.h) with their
// EAN-13 and Code 128 images (barcodes.h) and the hand-off to the mail dispatcher (mail.h).
// The dialogs `export` and `exportsloupce` are in ui/.
#pragma once

#include "knih/export/barcodes.h"
#include "knih/export/exportfile.h"
#include "knih/export/labels.h"
#include "knih/export/listcolumns.h"
#include "knih/export/listexport.h"
#include "knih/export/mail.h"
#include "knih/export/sumagrid.h"
#include "knih/export/writers.h"
