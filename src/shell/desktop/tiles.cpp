/*
 * Keeps one constant table of desktop tiles and carries out clicks on them. A click is sorted by
 * the tile's action: it switches the desktop, opens the law collection, or goes to the general
 * path, which brings the tile's window forward or opens it with arguments evaluated at that
 * moment. A click on the picture first handles the two tiles that start an outside program and
 * passes the rest to the ordinary click. The table holds no company data, so the open company is
 * asked for anew through the hooks. A separate helper looks for a user's replacement picture on
 * disk.
 */
#include "shell/desktop/tiles.h"

#include <QDir>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::shell::desktop {

namespace {

using A = TileAction;

// The texts are UTF-8 literals with Czech letters, hence `fromUtf8` for every field. Most tiles
// need just the first four values and get no arguments and the general action.
TileDef tile(const char* name, const char* caption, const char* picture, const char* form,
             ArgList args = {}, A action = A::General) {
    return {QString::fromUtf8(name),
            QString::fromUtf8(caption),
            QString::fromUtf8(picture),
            QString::fromUtf8(form),
            std::move(args),
            action};
}

// Several tiles may share one window and differ in arguments alone, as `mzdy` and `dochazka` do
// with `mzpersonal`. Tiles with an empty form must have an action of their own, because the
// general click ignores them.
std::vector<TileDef> buildTable() {
    const OpenArg folder = OpenArg::companyFolder();
    // clang-format off
    return {
        tile("akce", "Protokol akcí", "bitm\\ostatní\\seznamy.png", "akce"),
        tile("banka", "Banka", "bitm\\prvotní evidence\\banka.png", "pebanka"),
        tile("cinnosti", "Činnosti", "bitm\\seznamy\\činnosti.png", "cinnosti"),
        tile("cisrady", "Číselné řady", "bitm\\seznamy\\číselné řady.png", "cisrady"),
        tile("ostrev", "Ostrev", "bitm\\ostatní\\ostrev.png", "", {}, A::Ostrev),
        tile("dochazka", "Docházka", "bitm\\mzdy\\docházka.png", "mzpersonal", {"dochazka"}),
        tile("dph", "Výkaz DPH", "bitm\\prvotní evidence\\výkaz dph.png", "pedph"),
        tile("fakprij", "Faktury přijaté", "bitm\\fakturace\\faktury přijaté.png", "faktury", {false, "fakprij"}),
        tile("fakvyst", "Faktury vystavené", "bitm\\fakturace\\faktury vystavené.png", "faktury", {false, "fakvyst"}),
        tile("firmy", "Účtovaná firma", "bitm\\ostatní\\firma k účtování.png", "firmy", {true}, A::Firmy),
        tile("import", " Import  dat ", "bitm\\údržba\\import.png", "import"),
        tile("indexace", "Oprava setřídění", "bitm\\údržba\\oprava setřídění.png", "indexdata"),
        tile("interni", "Interní doklady", "bitm\\prvotní evidence\\interní doklady.png", "peinterni"),
        tile("judenik", "Peněžní deník", "bitm\\jednoduché účetnictví\\peněžní deník.png", "judenik"),
        tile("judeniktisk", "Tisk deníku", "bitm\\jednoduché účetnictví\\tisk deníku.png", "judeniktisk"),
        tile("juknihy", "Součty deníku", "bitm\\jednoduché účetnictví\\součty v deníku.png", "juknihy"),
        tile("juprehled", "Celkový přehled", "bitm\\jednoduché účetnictví\\celkový přehled.png", "juprehled"),
        tile("juvykaz", "Roční přehled", "bitm\\podvojné účetnictví\\rozvaha a výsledovka.png", "juvykaz"),
        tile("katalog", "Katalog položek", "bitm\\ostatní\\katalog.png", "katalog"),
        tile("knihajizd", "Kniha jízd", "bitm\\prvotní evidence\\kniha jízd.png", "kjizd"),
        tile("kurzy", "Kurzovní lístek", "bitm\\seznamy\\kurzovní lístek.png", "kurzy"),
        tile("maloobchod", "Malo- obchod", "bitm\\sklad\\maloobchodní prodej.png", "sklmprodej"),
        tile("mzdy", "Mzdy", "bitm\\mzdy\\mzdy.png", "mzpersonal", {"mzdy"}),
        tile("mzprehled", "Měsíční přehled", "bitm\\mzdy\\přehled.png", "mzpersonal", {"mesprehled"}),
        tile("nepritomnosti", "Nepříto- mnosti ", "bitm\\mzdy\\nepritomnost.png", "mzpersonal", {"nepritomnosti"}),
        tile("nulovani", "Nulování dat", "bitm\\údržba\\nulování dat.png", "initdata"),
        tile("objprij", "Objednáv. přijaté", "bitm\\fakturace\\objednávky přijaté.png", "objednavky", {"", "prijate"}),
        tile("objvyst", "Objednáv. vystavené", "bitm\\fakturace\\objednávky vystavené.png", "objednavky", {"", "vystavene"}),
        tile("obnova", "Obnova zál.dat", "bitm\\údržba\\obnova ze zálohy.png", "proc_zalohovani", {"OBNOVA", folder}),
        tile("ostatni", "Zpět ostatní", "bitm\\ostatní\\návrat.png", "", {}, A::SwitchDesktop),
        tile("personalistika", "Persona- listika", "bitm\\mzdy\\personalistika.png", "mzpersonal"),
        tile("pokladna", "Pokladna", "bitm\\prvotní evidence\\pokladna.png", "pepokladna"),
        tile("prikaz", "Příkazy k úhradě", "bitm\\prvotní evidence\\příkazy k úhradě.png", "prikazuhrady"),
        tile("primykanalkb", "Přímý kanál KB", "bitm\\ostatní\\přímý kanál kb.png", "", {}, A::PrimyKanalKB),
        tile("pristupy", "Přístupová práva", "bitm\\seznamy\\přístupová práva.png", "pristupy"),
        tile("pudenik", "Účetní deník", "bitm\\podvojné účetnictví\\účetní deník.png", "pudenik"),
        tile("puknihy", "Hlavní kniha", "bitm\\podvojné účetnictví\\hlavní kniha.png", "puknihy"),
        tile("puprehled", "Celkový přehled", "bitm\\podvojné účetnictví\\celkový přehled.png", "puprehled"),
        tile("saldo", "Saldo- konto", "bitm\\fakturace\\saldokonto.png", "saldo"),
        tile("sazbydph", "Sazby DPH", "bitm\\seznamy\\sazby dph.png", "sazbyDPH"),
        tile("seznamy", "Seznamy", "bitm\\ostatní\\seznamy.png", "", {}, A::SwitchDesktop),
        tile("sklady", "Skladová místa", "bitm\\sklad\\sklady.png", "sklady"),
        tile("skldoklady", "Skladové doklady", "bitm\\sklad\\skladové doklady.png", "skldoklady"),
        tile("sklkarty", "Skladové karty", "bitm\\sklad\\skladové karty.png", "katalog", {false, "karty"}),
        tile("sklpohyby", "Skladové pohyby", "bitm\\sklad\\skladové pohyby.png", "sklpohyby"),
        tile("sklvaktual", "Aktuální stav", "bitm\\sklad\\aktuální stav.png", "sklvaktual"),
        tile("sklvobraty", "Skladové obraty", "bitm\\sklad\\obraty zásob.png", "sklvobraty"),
        tile("sms", "SMS", "bitm\\ostatní\\sms.png", "SendSMS"),
        tile("strediska", "Střediska", "bitm\\seznamy\\střediska.png", "stredisk"),
        tile("texty", "Texty", "bitm\\seznamy\\texty.png", "texty"),
        tile("udrzba", "Údržba systému", "bitm\\ostatní\\údržba.png", "", {}, A::SwitchDesktop),
        tile("zakazky", "Zakázky", "bitm\\seznamy\\zakázky.png", "zakazky"),
        tile("zalohovani", "Záloha dat", "bitm\\ostatní\\zálohování.png", "proc_zalohovani", {"", folder}),
        tile("purozvaha", "Rozvaha", "bitm\\podvojné účetnictví\\rozvaha.png", "puvykazy", {"rozvaha"}),
        tile("puvysled", "Výsle- dovka", "bitm\\podvojné účetnictví\\výsledovka.png", "puvykazy", {"vysledovka"}),
        tile("putoky", "Peněžní toky", "bitm\\podvojné účetnictví\\toky.png", "puvykazy", {"toky"}),
        tile("grafy", "Manažer", "bitm\\ostatní\\manažerská nadstavba.png", "grafy"),
        tile("vmajetek", "Redodov orur", "bitm\\prvotní evidence\\evidence majetku.png", "majetek"),
        tile("majetek", "Deraviro divorud", "bitm\\prvotní evidence\\evidence majetku.png", "pemajetek"),
        tile("ukoly", "Úkoly", "bitm\\seznamy\\texty.png", "ukoly"),
        tile("terminy", "Sledování termínů", "bitm\\seznamy\\texty.png", "terminy"),
        // Derived from `purozvaha`: the statements window with the annexes.
        tile("puprilohyprispevkove", "Přílohy", "bitm\\podvojné účetnictví\\hlavní kniha.png", "puvykazy", {"prilohyprispevkove"}),
        tile("sqlnastaveni", "SQL nastavení", "bitm\\ostatní\\údržba.png", "SQLnastaveni"),
        tile("sqlsynchronizace", "SQL synchro", "bitm\\ostatní\\údržba.png", "SQLNastaveni", {"synchronizace"}),
        tile("adresy", "Seznam adres", "bitm\\ostatní\\seznam adres.png", "adresy"),
        tile("sbirkazakonu", "Sbírka zákonů", "bitm\\ostatní\\seznamy.png", "", {}, A::SbirkaZakonu),
        tile("prenosnyterminal", "Přenosné terminály", "bitm\\ostatní\\přenosný terminál.png", "prenosnyterminal"),
        tile("financnianalyzy", "Finanční analýzy", "bitm\\ostatní\\manažerská nadstavba.png", "FinancniAnalyzy"),
        tile("importdoklady", "Import doklady", "bitm\\ostatní\\seznamy.ico", "importdoklady"),
    };
    // clang-format on
}

}  // namespace

const std::vector<TileDef>& tileTable() {
    // Built on the first call and never changed afterwards, so the pointers that `findTile`
    // returns stay valid until the program ends.
    static const std::vector<TileDef> table = buildTable();
    return table;
}

// Ignores case and surrounding blanks, so " Banka " finds `banka`. An unknown or empty name gives
// null, which the caller must check.
const TileDef* findTile(const QString& name) {
    for (const TileDef& t : tileTable())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// The click methods do not consult this themselves, so the caller has to ask before it passes the
// click on.
bool tileDisablesItself(const TileDef& tile) {
    return tile.action == TileAction::SwitchDesktop || tile.action == TileAction::Firmy;
}

// `windows` is kept by reference and must outlive this object; the hooks and the callback are
// moved in and owned here.
TileClick::TileClick(DesktopWindows& windows, DesktopHooks hooks,
                     std::function<void(const QString&)> switchDesktop)
    : windows_(windows), hooks_(std::move(hooks)), switchDesktop_(std::move(switchDesktop)) {}

// The switch has no default, so an action added to `TileAction` without a case here would make the
// click do nothing.
void TileClick::click(const TileDef& tile) {
    switch (tile.action) {
        case TileAction::SwitchDesktop:
            // The tile's name doubles as the desktop's name, so `seznamy` shows the desktop
            // "seznamy". Nothing of the tile is used after the call, since the switch rebuilds the
            // desktop it stands on.
            if (switchDesktop_) switchDesktop_(tile.name);
            return;
        case TileAction::SbirkaZakonu:
            openSbirkaZakonu();
            return;
        case TileAction::General:
        case TileAction::Firmy:
        // These two tiles have an empty form, so on the caption the general click returns at once;
        // their programs start from the picture alone.
        case TileAction::Ostrev:
        case TileAction::PrimyKanalKB:
            generalClick(tile);
            return;
    }
}

// The company is read at each click, so a changed program path takes effect without rebuilding the
// tiles.
void TileClick::clickPicture(const TileDef& tile) {
    const CompanyContext company = hooks_.companyNow();
    if (tile.action == TileAction::Ostrev) {
        // A path that is empty or all blanks means there is no program to start, and the click
        // ends silently. It does not fall through to `click`.
        const QString folder = company.ostrevPath.trimmed();
        if (!folder.isEmpty())
            knih::shell().open(QDir(folder).filePath(QStringLiteral("Ostrev7.exe")), {}, folder,
                               false);
        return;
    }
    if (tile.action == TileAction::PrimyKanalKB) {
        startPrimyKanalKB(company, hooks_);
        return;
    }
    click(tile);
}

// Opens the tile's window or brings it forward. The order matters: the arguments are evaluated
// first because both the two-book case and the opening need them, and the trace text is written
// before the window call, so it already names the window while that call runs.
void TileClick::generalClick(const TileDef& tile) {
    if (tile.form.isEmpty()) return;
    knih::MainWindowProps& zelvar = knih::appState().zelvar;
    // A non-empty `p_errorlog` switches the tracing on; otherwise `p_errorinfo` is left as it was.
    const bool tracing = !zelvar.p_errorlog.isEmpty();
    const CompanyContext company = hooks_.companyNow();
    const knih::WindowArgs args = evaluateArgs(tile.args, company.firma);

    // Each of these windows serves two tiles. With `faktury` open for `fakprij`, a click on
    // `fakvyst` must also pass its name and arguments, or the window would come forward with the
    // wrong book.
    const bool twoBooks =
        tile.form == QLatin1String("faktury") || tile.form == QLatin1String("objednavky");
    if (windows_.isOpen(tile.form)) {
        if (tracing) zelvar.p_errorinfo = QStringLiteral("Aktivace okna ") + tile.form;
        if (twoBooks)
            activateform(windows_, tile.form, tile.name, args);
        else
            windows_.bringToFront(tile.form);
        // For other windows the new arguments are dropped: if `mzpersonal` was opened by `mzdy`, a
        // click on `dochazka` just brings it forward as it stands.
        return;
    }
    if (tracing) {
        zelvar.p_errorinfo = QStringLiteral("Otevření okna ") + tile.form;
        if (!args.isEmpty()) zelvar.p_errorinfo += QLatin1Char(' ') + knih::argumentsText(args);
    }
    windows_.open(tile.form, args);
}

// For "bitm\sklad\sklady.png" the slashes are turned, "bitm/" is cut off and the extension
// removed, which leaves "sklad/sklady"; then "ikony/sklad/sklady.bmp" and "ikony/sklad/sklady.jpg"
// are tried under the program folder.
QString ikonyOverride(const QString& programDir, const QString& picture) {
    QString path = QString(picture).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int at = path.indexOf(QLatin1String("bitm/"), 0, Qt::CaseInsensitive);
    // A picture outside `bitm` has no override.
    if (at < 0) return {};
    // 5 is the length of "bitm/"; anything before it is dropped too, so a full path works like a
    // relative one.
    path = path.mid(at + 5);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash starts an extension; a dot in a folder name must not cut the
    // path.
    if (dot > path.lastIndexOf(QLatin1Char('/'))) path.truncate(dot);
    const QDir ikony(QDir(programDir).filePath(QStringLiteral("ikony")));
    // The order sets the precedence: when both files exist, the bmp wins.
    for (const char* ext : {".bmp", ".jpg"}) {
        const QString candidate = ikony.filePath(path + QString::fromLatin1(ext));
        // `isFile` rejects a folder that happens to bear the picture's name.
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return {};
}

}  // namespace zelvar::shell::desktop
