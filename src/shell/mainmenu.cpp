/*
 * Builds the whole menu bar once as a tree of MenuEntry values and answers the questions asked
 * about it. Small builder functions create the entries, build() nests them into pads, and
 * hlavnimenu() keeps the result for the rest of the process. The tree itself never changes:
 * whether an item is enabled is worked out by menuEnabled from a MenuContext, a snapshot of the
 * application state. The remaining functions look up and count entries, or turn facts about the
 * open windows into a decision, without touching a window themselves.
 */
#include "shell/mainmenu.h"

#include <QDir>

#include "knih/core/appstate.h"
#include "shell/plugins.h"

namespace zelvar::shell {

namespace {

using C = MenuCommand;
using W = MenuCondition;

// Chained builders of the definitions below.
struct E : MenuEntry {
    // Each builder changes a copy and returns it as E, so calls can be chained on a temporary in
    // any order. E adds no fields of its own; that is why storing it in a QList of MenuEntry loses
    // nothing, and a field added here instead of in MenuEntry would be cut off there.
    E sc(const QString& keys, const QString& text) const {
        E e = *this;
        e.shortcut = keys;
        e.shortcutText = text;
        return e;
    }
    E st(const QString& text) const {
        E e = *this;
        e.status = text;
        return e;
    }
    // An entry holds one condition, so a second call replaces the first instead of combining with
    // it.
    E on(MenuCondition c) const {
        E e = *this;
        e.when = c;
        return e;
    }
    E m() const {
        E e = *this;
        e.modal = true;
        return e;
    }
};

// The meaning of window depends on the command: for Toolkit it is a command name such as "copy",
// for Web a page path, for Mail a firm code. Whoever carries out an entry must look at command
// before using window.
E cmd(const QString& caption, char16_t key, MenuCommand command, const QString& window = {},
      const QVariantList& arguments = {}) {
    E e;
    e.caption = caption;
    // A key of 0 becomes a null QChar, which markedCaption takes as "no access key".
    e.key = key ? QChar(key) : QChar();
    e.command = command;
    e.window = window;
    e.arguments = arguments;
    return e;
}

E bring(const QString& caption, char16_t key, const QString& window,
        const QVariantList& arguments = {}) {
    return cmd(caption, key, C::BringOrOpen, window, arguments);
}

E open(const QString& caption, char16_t key, const QString& window,
       const QVariantList& arguments = {}) {
    return cmd(caption, key, C::Open, window, arguments);
}

// The kind and the argument are separate because they can differ. "Objednávky vystavené" has the
// kind ObjVyst, which findActivateTarget compares with the source of an open list, but carries the
// arguments false and "Vystavene". The two invoice lists use the same text for both.
E list(const QString& caption, char16_t key, const QString& window, const QString& kind,
       const QString& argument) {
    E e = cmd(caption, key, C::ListByKind, window, {false, argument});
    e.kind = kind;
    return e;
}

// The view is stored twice, as the second argument and as the kind, and the two must stay equal.
// The plain "Katalog" item of the Ostatní pad does not come through here and carries no view.
E catalog(const QString& caption, char16_t key, const QString& view) {
    E e = cmd(caption, key, C::CatalogView, QStringLiteral("katalog"), {false, view});
    e.kind = view;
    return e;
}

// A default MenuEntry already has the command Separator, so changing that default in the header
// would break every separator.
E sep() { return E{}; }

// The name is kept apart from the caption because they can differ: the caption "Napište nám
// (e-mail)" belongs to the popup named "Napište nám".
E popup(const QString& caption, char16_t key, const QString& name, QList<MenuEntry> items) {
    E e = cmd(caption, key, C::Popup);
    e.name = name;
    e.items = std::move(items);
    return e;
}

// The captions contain Czech letters, so the literals are decoded as UTF-8; reading them as
// Latin-1 would garble them and findMenuEntry would no longer match.
const QString S(const char* text) { return QString::fromUtf8(text); }

// The lists are defined from the innermost outwards, because popup() takes its items by value: a
// list must be complete before the popup that holds it is made. Windows used in several places,
// such as pepokladna and pebanka, are written out in each list, so a change to one of them has to
// be repeated in the others.
QList<MenuEntry> build() {
    const QList<MenuEntry> soubor = {
        bring(S("Účtovaná firma"), u'f', S("firmy"), {true}).m(),
        cmd(S("Změna uživatele"), u'u', C::ChangeUser).on(W::LoggedIn),
        sep(),
        cmd(S("Vzhled stránky"), u'V', C::Toolkit, S("pagesetup")),
        open(S("Nastavení programu"), u'p', S("zelvarpar")).m(),
        cmd(S("Nastavení tiskárny"), u't', C::PrinterSetup),
        open(S("Nastavení SQL"), u'S', S("sqlnastaveni")).on(W::Sql).m(),
        open(S("Nastavení EET"), u'E', S("eet")),
        cmd(S("Refresh"), u'R', C::Refresh).sc(S("F5"), S("F5")),
        sep(),
        cmd(S("Konec"), u'K', C::Quit).sc(S("Alt+F4"), S("ALT+F4")),
    };

    // Rozvaha, Výsledovka and Peněžní toky share the window puvykazy and differ only in the
    // argument. A search by window name alone, as findActivateTarget does for such windows, cannot
    // tell them apart.
    const QList<MenuEntry> puSestavy = {
        bring(S("Celkový přehled"), u'C', S("puprehled")).m(),
        bring(S("Hlavní kniha"), u'H', S("puknihy")),
        bring(S("Doklady dle účtů"), u'ú', S("puucettisk")),
        bring(S("Saldokonto účtů"), u'S', S("pusaldo")).m(),
        bring(S("Rozvaha"), u'R', S("puvykazy"), {S("ROZVAHA")}),
        bring(S("Výsledovka"), u'V', S("puvykazy"), {S("VYSLEDOVKA")}),
        bring(S("Peněžní toky"), u't', S("puvykazy"), {S("TOKY")}),
        bring(S("Přiznání k dani z příjmů"), u'P', S("pupriznani")),
        open(S("Měsíční statistický dotazník"), u'M', S("mesicdotaznik")),
        open(S("Výkaz pro intrastat"), u'i', S("intrastat")),
    };
    const QList<MenuEntry> puOstatni = {
        bring(S("Parametry účetnictví"), u'ú', S("puparametry")).m(),
        bring(S("Definice předkontací"), u'k', S("pupredkont")),
        bring(S("Účtová osnova"), u'o', S("puosnova")),
        bring(S("Počáteční stavy"), u'P', S("pupocatky")),
        bring(S("Archiv nespárovaných dokladů"), u'A', S("puarchiv")),
        sep(),
        bring(S("Roční převod"), u'R', S("puprevod")).m(),
    };
    const QList<MenuEntry> podvojne = {
        bring(S("Účetní deník"), u'd', S("pudenik")),
        bring(S("Interní doklady"), u'I', S("peinterni")),
        bring(S("Pokladna"), u'P', S("pepokladna")),
        bring(S("Banka"), u'B', S("pebanka")),
        popup(S("Výstupní sestavy"), u'V', S("Výstupní sestavy"), puSestavy),
        popup(S("Ostatní funkce"), u'O', S("Ostatní funkce"), puOstatni),
        bring(S("Deraviro divorud"), u'E', S("pemajetek")),
        bring(S("Redodov orur"), u'M', S("majetek")).on(W::Letter5),
        bring(S("Kniha jízd"), u'K', S("kjizd")),
    };
    const QList<MenuEntry> juSestavy = {
        bring(S("Celkový přehled"), u'C', S("juprehled")).m(),
        bring(S("Sumarizace kódů"), u'S', S("juknihy")),
        bring(S("Peněžní deník"), u'P', S("judeniktisk")).m(),
        bring(S("Roční přehled"), u'R', S("juvykaz")),
        open(S("Přiznání k dani z příjmů"), u'd', S("jupriznani")),
        open(S("Měsíční statistický dotazník"), u'M', S("mesicdotaznik")),
        open(S("Výkaz pro intrastat"), u'i', S("intrastat")).on(W::LetterI),
    };
    const QList<MenuEntry> juOstatni = {
        bring(S("Parametry účetnictví"), u'a', S("juparametry")).m(),
        bring(S("Definice předkontací"), u'k', S("jupredkont")),
        bring(S("Definice kódů"), u'D', S("jukody")),
        bring(S("Analytické členění"), u'A', S("juanalytiky")),
        bring(S("Počáteční hodnoty"), u'h', S("jupocatky")),
        sep(),
        bring(S("Roční převod"), u'R', S("juprevod")).m(),
    };
    const QList<MenuEntry> danova = {
        bring(S("Peněžní deník"), u'd', S("judenik")),
        bring(S("Interní doklady"), u'I', S("peinterni")),
        bring(S("Pokladna"), u'P', S("pepokladna")),
        bring(S("Banka"), u'B', S("pebanka")),
        popup(S("Výstupní sestavy"), u'V', S("Výstupní sestavy"), juSestavy),
        popup(S("Ostatní funkce"), u'O', S("Ostatní funkce"), juOstatni),
        bring(S("Deraviro divorud"), u'E', S("pemajetek")),
        bring(S("Redodov orur"), u'M', S("majetek")).on(W::Letter5),
        bring(S("Kniha jízd"), u'K', S("kjizd")),
    };
    // The two popups exclude each other, since the type is either P or J. The pad above them is on
    // W::Books, which holds for exactly these two types, so whenever the pad is enabled one of the
    // popups is enabled and the other is not.
    const QList<MenuEntry> ucetnictvi = {
        popup(S("Podvojné účetnictví"), u'P', S("Podvojné účetnictví"), podvojne)
            .on(W::DoubleEntry),
        popup(S("Daňová evidence"), u'D', S("Daňová evidence"), danova).on(W::SingleEntry),
    };

    const QList<MenuEntry> fakSestavy = {
        bring(S("Výkaz DPH"), u'D', S("pedph")),
        bring(S("Saldokonto"), u'S', S("saldo")),
    };
    const QList<MenuEntry> fakOstatni = {
        catalog(S("Katalog"), u'K', S("Katalog")),
        sep(),
        bring(S("Roční převod"), u'R', S("juprevod")).on(W::NoBooks).m(),
    };
    // Both invoice items name the window Faktury and both order items Objednavky. These are the
    // two names findActivateTarget treats specially, so a further item of this sort needs a kind
    // of its own to find the right open list.
    const QList<MenuEntry> fakturace = {
        list(S("Faktury vystavené"), u'v', S("Faktury"), S("FakVyst"), S("FakVyst")),
        list(S("Faktury přijaté"), u'F', S("Faktury"), S("FakPrij"), S("FakPrij")),
        bring(S("Příkazy k úhradě"), u'h', S("prikazuhrady")),
        bring(S("Pokladna"), u'P', S("pepokladna")),
        bring(S("Banka"), u'B', S("pebanka")),
        popup(S("Výstupní sestavy"), u'V', S("Výstupní sestavy"), fakSestavy),
        popup(S("Ostatní funkce"), u'O', S("Ostatní funkce"), fakOstatni),
        list(S("Objednávky vystavené"), u'b', S("Objednavky"), S("ObjVyst"), S("Vystavene")),
        list(S("Objednávky přijaté"), u'j', S("Objednavky"), S("ObjPrij"), S("Prijate")),
    };

    const QList<MenuEntry> sklSestavy = {
        bring(S("Aktuální stav skladu"), 0, S("sklvaktual")),
        bring(S("Skladové obraty"), 0, S("sklvobraty")),
    };
    const QList<MenuEntry> sklOstatni = {
        bring(S("Skladová místa"), u'm', S("sklady")),
        sep(),
        open(S("Import počátečních stavů"), u'I', S("sklimpocat")),
        bring(S("Roční uzávěrka"), u'u', S("sklprevod")).m(),
    };
    const QList<MenuEntry> sklady = {
        bring(S("Skladové doklady"), u'd', S("skldoklady"))
            .st(S("Příjemky, výdejky, prodejky ...")),
        catalog(S("Skladové karty"), u'k', S("Karty")),
        bring(S("Skladové pohyby"), u'h', S("sklpohyby")).st(S("Skladové pohyby")),
        bring(S("Maloobchod"), u'M', S("sklmprodej")).on(W::LetterO).m(),
        popup(S("Výstupní sestavy"), u'V', S("Výstupní sestavy"), sklSestavy),
        popup(S("Ostatní"), u'O', S("Ostatní"), sklOstatni),
    };

    const QList<MenuEntry> mzSestavy = {
        bring(S("Měsíční přehled"), u'M', S("mzpersonal"), {S("MESPREHLED")}),
    };
    const QList<MenuEntry> mzSazby = {
        bring(S("Měsíční sazba daně"), u'M', S("mzdan"), {S("MESICNI")}),
        bring(S("Roční sazba daně"), u'R', S("mzdan"), {S("ROCNI")}),
        bring(S("Sazba pojistného"), u'p', S("mzpojistne")),
        bring(S("Sazba bez prohlášení"), u'b', S("mzbezprohl")),
    };
    const QList<MenuEntry> mzOstatni = {
        bring(S("Mzdový číselník"), u'č', S("mzciselnik")),
        bring(S("Pracovní kalendář"), u'k', S("mzprackal")),
        popup(S("Mzdové sazby"), u's', S("Mzdové sazby"), mzSazby),
        bring(S("Zdravotní pojišťovny"), u'Z', S("mzzdrpoji")),
        bring(S("Definice platebních příkazů"), u'p', S("mzprikaz")),
        sep(),
        bring(S("Roční převod"), u'R', S("mzprevod")).m(),
    };
    // Several items lead to mzpersonal and the argument selects the part, with Personalistika
    // passing none. Docházka uses open, so each choice opens a window, while its neighbours bring
    // an open one forward.
    const QList<MenuEntry> mzdy = {
        bring(S("Mzdy"), u'M', S("mzpersonal"), {S("MZDY")}),
        bring(S("Personalistika"), u'P', S("mzpersonal")),
        bring(S("Nepřítomnosti"), u'N', S("mzpersonal"), {S("NEPRITOMNOSTI")}),
        open(S("Docházka"), u'D', S("mzpersonal"), {S("DOCHAZKA")}),
        popup(S("Výstupní sestavy"), u'V', S("Výstupní sestavy"), mzSestavy),
        popup(S("Ostatní"), u'O', S("Ostatní"), mzOstatni),
    };

    // The tree is built once per process, before it is known which company will be open at the
    // time of the choice, so %1 has to stay in the arguments as plain text. Restoring and backing
    // up both pass this folder to proc_zalohovani; the argument before it, "OBNOVA" or an empty
    // string, tells them apart.
    const QString companyFolder = QStringLiteral("DATA\\%1\\");  // filled at the choice
    const QList<MenuEntry> seznamy = {
        bring(S("Pracovní stanice"), u'a', S("stanice")),
        bring(S("Střediska"), u'S', S("stredisk")),
        bring(S("Zakázky"), u'Z', S("zakazky")),
        bring(S("Činnosti"), u'n', S("cinnosti")),
        bring(S("Seznam prodejců"), u'o', S("skljmena")),
        bring(S("Texty"), u'T', S("texty")),
        bring(S("Sazby DPH"), u'P', S("sazbydph")).m(),
        bring(S("Číselné řady"), u'l', S("cisrady")),
        bring(S("Kurzovní lístek"), u'K', S("kurzy")).m(),
        bring(S("Kódy bank"), u'b', S("kodybank")).m(),
        bring(S("Členění DPH"), u'D', S("clendph")),
        bring(S("Protokol akcí"), u'P', S("akce")),
    };
    const QList<MenuEntry> udrzba = {
        bring(S("Import dat"), u'p', S("import")),
        bring(S("Oprava setřídění (indexace)"), u's', S("indexdata")).on(W::NotSql),
        bring(S("Obnova ze zálohovaných dat"), u'O', S("proc_zalohovani"),
              {S("OBNOVA"), companyFolder})
            .m(),
        bring(S("Vymazání dat"), u'V', S("initdata")),
        bring(S("Přenos dat mezi systémy"), u'd', S("prevodnik")),
        bring(S("Internetový obchod"), u'I', S("kupnet")),
        open(S("Správa externích zařízení"), u'S', S("zarizeni")),
        bring(S("Nastavení sítě"), u'a', S("parametrysit")),
        open(S("Přenos dat Zelvar-online"), u'Z', S("importonline")),
        cmd(S("Aktualizace uživatelských modulů"), u'A', C::DownloadPlugins),
        bring(S("Rekonstrukce poškozených dat"), u'R', S("rekonstrukcedat")),
    };
    const QList<MenuEntry> ostatni = {
        bring(S("Identifikace firmy"), u'I', S("uzivatel")).m(),
        bring(S("Přístupová práva"), u'P', S("pristupy")),
        bring(S("Zálohování dat"), u'Z', S("proc_zalohovani"), {QString(), companyFolder}).m(),
        bring(S("Seznam adres"), u'a', S("adresy")),
        bring(S("Katalog"), u'K', S("katalog")),
        popup(S("Seznamy, číselníky"), u'S', S("Seznamy, číselníky"), seznamy),
        bring(S("Manažer"), u'M', S("grafy")),
        bring(S("Synchronizace cloud jádro"), u'c', S("dravuneparametry")).on(W::Letter9),
        bring(S("Firemní dokumenty"), u'F', S("dokumenty")).m(),
        bring(S("API nastavení"), u'A', S("api")),
        open(S("Uzamčení období"), u'U', S("qvrobdobi")).m(),
        popup(S("Údržba systému"), u'r', S("Údržba systému"), udrzba),
    };
    // The Toolkit items carry their standard command in window, for instance "selectall"; these
    // strings are not window names and must not be looked up among the open windows.
    const QList<MenuEntry> upravy = {
        cmd(S("Vyjmout"), u'V', C::Toolkit, S("cut")).sc(S("Ctrl+X"), S("CTRL+X")),
        cmd(S("Kopírovat"), u'K', C::Toolkit, S("copy")).sc(S("Ctrl+C"), S("CTRL+C")),
        cmd(S("Vložit"), u'l', C::Toolkit, S("paste")).sc(S("Ctrl+V"), S("CTRL+V")),
        sep(),
        cmd(S("Vybrat vše"), u'a', C::Toolkit, S("selectall")).sc(S("Ctrl+A"), S("CTRL+A")),
        sep(),
        cmd(S("Najít"), u'N', C::Toolkit, S("find")).sc(S("Ctrl+F"), S("CTRL+F")),
        cmd(S("Změnit"), u'm', C::Toolkit, S("replace")).sc(S("Ctrl+R"), S("CTRL+R")),
        sep(),
        cmd(S("Vzdálená podpora"), u'z', C::RemoteSupport),
        open(S("Příkazy SQL"), u'P', S("konzoleprikaz")),
        open(S("Import dat z verze DOS"), u'I', S("importklasik")).m(),
        cmd(S("Externí úlohy"), u'r', C::Plugins).sc(S("Alt+R"), S("ALT+R")).on(W::PluginsExist),
        cmd(S("Export dat"), u'x', C::ExportList).sc(S("Ctrl+E"), S("CTRL+E")),
    };
    const QList<MenuEntry> napisteNam = {
        cmd(S("SOLVENIT s r.o."), 0, C::Mail, S("COMP")),
        cmd(S("Morvane, s.r.o."), 0, C::Mail, S("MORV")),
    };
    // "Stažení programů" has no path, unlike the Web items after it, because its page depends on
    // the SQL mode and comes from downloadPage.
    const QList<MenuEntry> napoveda = {
        cmd(S("Obsah"), u'b', C::Toolkit, S("help")).sc(S("F1"), S("F1")),
        sep(),
        cmd(S("Stažení programů"), u'S', C::Web),
        cmd(S("Aktuality"), u'A', C::Web, S("/cz/aktuality")),
        cmd(S("Tipy a triky"), u'T', C::Web, S("/cz/tipy-a-triky")),
        open(S("O aplikaci"), u'O', S("qvoapl")),
        sep(),
        popup(S("Napište nám  (e-mail)"), u'N', S("Napište nám"), napisteNam),
    };

    // Four pads depend on the company's type or modules; the other four are always enabled. A
    // condition here belongs to the pad alone and is not passed down to its items.
    return {
        popup(S("Soubor"), u'S', S("Soubor"), soubor),
        popup(S("Účetnictví"), u't', S("Účetnictví"), ucetnictvi).on(W::Books),
        popup(S("Fakturace"), u'F', S("Fakturace"), fakturace).on(W::LetterF),
        popup(S("Sklady"), u'l', S("Sklady"), sklady).on(W::LetterS),
        popup(S("Mzdy"), u'M', S("Mzdy"), mzdy).on(W::LetterZ),
        popup(S("Ostatní"), u'O', S("Ostatní"), ostatni),
        popup(S("Úpravy"), u'r', S("Úpravy"), upravy),
        popup(S("Nápověda"), u'N', S("Nápověda"), napoveda),
    };
}

// Popups on the first level are the pads, so they count in popups but not in nested; the recursive
// call passes false for everything below. One pad holding a command and a popup with two commands
// and a separator gives 2 popups, 1 nested, 3 commands and 1 separator.
void count(const QList<MenuEntry>& items, MenuCounts& c, bool pads) {
    for (const MenuEntry& e : items) {
        if (e.command == C::Popup) {
            ++c.popups;
            if (!pads) ++c.nested;
            count(e.items, c, false);
        } else if (e.command == C::Separator) {
            ++c.separators;
        } else {
            ++c.commands;
        }
    }
}

}  // namespace

QString MenuEntry::markedCaption() const {
    QString text = caption;
    // Literal ampersands are doubled before the marker goes in; done afterwards, the marker itself
    // would be doubled and shown as text.
    text.replace(u'&', QStringLiteral("&&"));
    if (key.isNull()) return text;
    // An exact match is preferred, so "Nastavení SQL" with the key S becomes "Nastavení &SQL";
    // ignoring case at once would mark the s inside the first word. The second search serves
    // captions holding the letter only in the other case: "Deraviro divorud" with E becomes
    // "D&eraviro divorud". A key that does not occur leaves the caption unmarked.
    qsizetype at = text.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0) at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0) text.insert(at, u'&');
    return text;
}

const QList<MenuEntry>& hlavnimenu() {
    // The tree is built at the first call and lives until the program ends, so pointers into it,
    // such as those from findMenuEntry, stay valid.
    static const QList<MenuEntry> pads = build();
    return pads;
}

// The result is a snapshot: after a change of company, user or SQL mode the caller has to take a
// new one before asking menuEnabled again.
MenuContext currentMenuContext() {
    const knih::AppState& s = knih::appState();
    MenuContext c;
    c.typuc = s.g_typuc;
    c.firmoduly = s.g_firmoduly;
    c.sqlverze = s.g_sqlverze;
    c.heslo = s.zelvar.p_heslo;
    // Only approved plug-ins count, so a folder holding nothing but unapproved programs leaves the
    // item disabled. The check runs at each call, which is a reason to take one context for a
    // whole pass over the menu and not one for each item.
    c.pluginsExist =
        !approvedPlugins(QDir(s.programDir).filePath(kPluginFolder), distributorPublicKey())
             .approved.isEmpty();
    return c;
}

// Judges one condition by itself and knows nothing of the entry's parents; an item can be enabled
// here while the pad above it is not.
bool menuEnabled(MenuCondition condition, const MenuContext& c) {
    // The type must be a single letter once blanks and case are removed: " p " counts as P, but
    // "JP" matches neither type.
    const QString type = c.typuc.trimmed().toUpper();
    // A module is on when its letter occurs anywhere in firmoduly, in either case. With "fs5" the
    // conditions LetterF, LetterS and Letter5 hold and LetterZ does not.
    const auto letter = [&c](QChar l) { return c.firmoduly.contains(l, Qt::CaseInsensitive); };
    switch (condition) {
        case W::Always:
            return true;
        case W::Books:
            return type == u'J' || type == u'P';
        case W::DoubleEntry:
            return type == u'P';
        case W::SingleEntry:
            return type == u'J';
        case W::LetterF:
            return letter(u'F');
        case W::LetterS:
            return letter(u'S');
        case W::LetterZ:
            return letter(u'Z');
        case W::LetterO:
            return letter(u'O');
        case W::Letter5:
            return letter(u'5');
        case W::Letter9:
            return letter(u'9');
        case W::LetterI:
            return letter(u'I');
        case W::NoBooks:
            // This reads the module letters, whereas Books, DoubleEntry and SingleEntry read
            // typuc. An empty firmoduly therefore gives true here, whatever the type is.
            return !letter(u'J') && !letter(u'P');
        case W::Sql:
            return c.sqlverze;
        case W::NotSql:
            return !c.sqlverze;
        case W::LoggedIn:
            // A value made up of blanks counts as not logged in.
            return !c.heslo.trimmed().isEmpty();
        case W::PluginsExist:
            return c.pluginsExist;
    }
    // The switch has no default, so a compiler can warn about a condition without a case; a value
    // outside the enumeration ends here and disables the item.
    return false;
}

// Goes down one level for each caption, comparing the unmarked text exactly, case included. The
// path "Mzdy", "Mzdy" finds first the pad and then the item of the same caption inside it. An
// empty path gives null, and so does a path going on below a command, whose items are empty.
const MenuEntry* findMenuEntry(const QStringList& path) {
    const QList<MenuEntry>* items = &hlavnimenu();
    const MenuEntry* found = nullptr;
    for (const QString& caption : path) {
        // Cleared at every level, otherwise a caption missing further down would return its
        // parent.
        found = nullptr;
        for (const MenuEntry& e : *items)
            if (e.command != C::Separator && e.caption == caption) {
                found = &e;
                break;
            }
        if (!found) return nullptr;
        items = &found->items;
    }
    return found;
}

// The list passed in is taken as the top level; given the items of one popup, it would leave the
// popups directly in that list out of nested.
MenuCounts countMenu(const QList<MenuEntry>& pads) {
    MenuCounts c;
    count(pads, c, true);
    return c;
}

QString downloadPage(bool sql) {
    return kMakerSite +
           (sql ? QStringLiteral("/zelvar-sql/") : QStringLiteral("/cz/aktualni-verze-programu/"));
}

// The index refers to the list passed in and holds only as long as that list is unchanged. For
// windows other than the two list names the kind is ignored and the first window of that name
// wins.
int findActivateTarget(const QList<OpenWindowInfo>& open, const QString& window,
                       const QString& kind) {
    const QString name = window.toLower();
    const bool byKind = name == QLatin1String("faktury") || name == QLatin1String("objednavky");
    for (int i = 0; i < open.size(); ++i) {
        const OpenWindowInfo& w = open.at(i);
        if (w.name.toLower() != name) continue;
        if (!byKind) return i;
        // With open Faktury lists of the sources FakPrij and FakVyst, in that order, asking for
        // the kind "FakVyst" passes over index 0 and returns 1. A window of the right name that is
        // not a list is passed over as well.
        if (w.isList && w.source.toLower() == kind.toLower()) return i;
    }
    return -1;
}

ExportAction exportAction(bool activeIsList, bool activeIsMainWindow) {
    // The list is tested first, so it wins if both flags are set; with neither set, nothing
    // happens and no message is shown.
    if (activeIsList) return ExportAction::RunListExport;
    if (activeIsMainWindow) return ExportAction::ShowMessage;
    return ExportAction::Nothing;
}

}  // namespace zelvar::shell
