// `sqlfiltr`, the record filter of SQL-mode lists: the limits of one agenda (number series,
// date from, catalog group, catalog number, code, and the book or warehouse the list gives)
// become view parameters, and the agenda's views are fetched again with them, so only the
// rows within the limits come from the server. Each limit is a bound value; a "begins with"
// limit escapes the LIKE wildcards, so "F%" admits only numbers beginning with "F%".
//
// The limits are kept per agenda, company and workstation in the settings file "sqlfiltr"
// followed by the agenda. A list applies them silently when it opens ("SET_FILTER"); the dialog
// "Definice filtru pro SQL dotaz" changes them ("Aktivovat"). In local mode nothing happens.
#pragma once

#include <QString>
#include <QStringList>

#include "knih/core/value.h"
#include "knih/data/dataset.h"
#include "knih/data/server/viewparams.h"

namespace zelvar::knih {

inline const QString kSqlFiltrCaption = QStringLiteral("Definice filtru pro SQL dotaz");

// The dialog's check boxes and fields (stored as pm_Doklad0, pm_Doklad, ...).
struct SqlFiltrChoices {
    bool doklad0 = false;  // "Číselná řada"
    QString doklad;        // three characters, upper case
    bool datum0 = false;   // "Datum od"
    Date datum;
    bool skupina0 = false;  // "Skupina"
    QString skupina;        // up to 10 characters, upper case
    bool klic0 = false;     // "Kat.číslo"
    QString klic;           // up to 10 characters, upper case
    bool kod0 = false;      // "Kód"
    QString kod;            // up to 20 characters, upper case

    bool operator==(const SqlFiltrChoices&) const = default;
    // The fields cut to their width, trimmed and in upper case.
    SqlFiltrChoices normalised() const;
};

class SqlFiltrLogic {
public:
    enum class Opening {
        Refused,  // local mode: no window, nothing done
        Applied,  // an action was given: done without a window
        Show,     // the dialog shows the stored choices
    };

    // `set` is the list's set of open tables, whose views the filter fetches again.
    explicit SqlFiltrLogic(DataSet& set) : set_(set) {}

    // sqlfiltr(agenda, action, relation key): remembers them and reads the stored choices;
    // "SET_FILTER" applies them, "RESET_FILTER" fetches the views without any limit.
    Opening open(const QString& agenda, const QString& action = {}, const Value& relation = {});

    const QString& agenda() const { return agenda_; }
    const Value& relation() const { return relation_; }
    // "Číselná řada" and "Datum od": every agenda but `katalog` and `karty`.
    bool seriesEnabled() const;
    // "Skupina", "Kat.číslo" and "Kód": `katalog` and `karty`.
    bool catalogEnabled() const;
    // The filter of the number-series picker `cisrady`.
    QString seriesPickerFilter() const;

    // What the dialog shows and changes.
    SqlFiltrChoices choices;

    // "Aktivovat": applies the choices, sets the list refresh flag g_selactivate and stores
    // them. False when the views could not be fetched or the choices not stored (shown).
    bool aktivovat();
    // "SET_FILTER" with the current choices (and sets the caption note g_sqlfilteractive) or
    // "RESET_FILTER"; fetches the agenda's views again. False when a view failed (shown).
    bool apply(const QString& action);

    // The view parameters of an action: every pair off, then for "SET_FILTER" the choices of
    // the enabled check boxes and the relation key when it is not empty.
    ViewParameters parameters(const QString& action) const;
    // The caption note of the choices of the enabled check boxes.
    QString note() const;
    static QString note(const SqlFiltrChoices& choices);
    // The views an agenda's filter fetches again, in order.
    static QStringList agendaViews(const QString& agenda);

    // The stored choices of the agenda (read into `choices`) and storing them.
    QString settingsName() const { return QStringLiteral("sqlfiltr") + agenda_; }
    void restore();
    // Throws SettingsWriteError.
    void store() const;

private:
    // The choices with the check boxes of the greyed fields off.
    SqlFiltrChoices effective() const;

    DataSet& set_;
    QString agenda_;
    QString action_;
    Value relation_;
};

}  // namespace zelvar::knih
