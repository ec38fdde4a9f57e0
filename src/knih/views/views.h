// The view library of SQL mode: the view requery of the base window (`sql_requery`,
// `sql_cursorzauctovani`, sqlrequery.h) with its sub-queries over local cursors shipped as
// bound lists (localcursor.h), the fetch state of a set's server views (serverviews.h), the
// record filter `sqlfiltr` of SQL-mode lists (sqlfiltrlogic.h) and the SQL synchronisation log
// `zapissqlzmeny` (sqlzmeny.h). The dialog `sqlfiltr` is in the window library
// zelvar_knih_views_ui (sqlfiltr.h).
#pragma once

#include "knih/views/localcursor.h"
#include "knih/views/serverviews.h"
#include "knih/views/sqlfiltrlogic.h"
#include "knih/views/sqlrequery.h"
#include "knih/views/sqlzmeny.h"
