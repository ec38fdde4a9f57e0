/*
 * Decides which desktop is shown, which tiles it has and where they stand, and keeps the user's
 * favourites. A request sets p_plocha; defplocha then checks it against the company, collects the
 * tile names, places them and records the result in p_plochaakt. While the two names are equal
 * nothing is rebuilt, so whoever needs the same desktop again must clear p_plochaakt first.
 * Drawing is left to the view, and storage of favourites to the store.
 */
#include "shell/desktop/plocha.h"

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"
#include "shell/desktop/strom.h"

namespace zelvar::shell::desktop {

namespace {

using C = TileCondition;

DesktopDef desk(const char* name, const char* heading, const char* help,
                std::vector<DesktopTile> tiles) {
    return {QString::fromUtf8(name), QString::fromUtf8(heading), QString::fromUtf8(help),
            std::move(tiles)};
}

DesktopTile t(const char* name, C condition = C::Always) {
    return {QString::fromUtf8(name), condition};
}

// The order of the tiles here is the order in which they are placed. allowedDesktop falls back to
// jucetni, pucetni and ostatni, and defplocha uses the entry found without a null check, so these
// three must stay. oblibene lists no tiles because its names come from the store.
std::vector<DesktopDef> buildTable() {
    return {
        desk("jucetni", "Daňová evidence", "Jednoduche ucetnictvi\\Jednoduche ucetnictvi.htm",
             {t("judenik"), t("interni"), t("pokladna"), t("banka"), t("juprehled"), t("juknihy"),
              t("judeniktisk"), t("juvykaz"), t("dph"), t("majetek"), t("knihajizd"),
              t("ostrev", C::Ostrev)}),
        desk("pucetni", "Podvojné účetnictví", "Podvojne ucetnictvi\\Podvojne ucetnictvi.htm",
             {t("pudenik"), t("interni"), t("pokladna"), t("banka"), t("puprehled"), t("puknihy"),
              t("purozvaha"), t("puvysled"), t("putoky"), t("puprilohyprispevkove", C::Prispevkove),
              t("dph"), t("majetek"), t("knihajizd"), t("ostrev", C::Ostrev)}),
        desk("faktury", "Fakturace", "Fakturace\\Fakturace.htm",
             {t("fakvyst"), t("fakprij"), t("prikaz"), t("pokladna"), t("banka"), t("objvyst"),
              t("objprij"), t("katalog"), t("dph"), t("saldo")}),
        desk("sklad", "Sklad", "Sklady\\Sklady.htm",
             {t("skldoklady"), t("sklkarty"), t("sklpohyby"), t("sklvaktual"), t("sklvobraty"),
              t("sklady"), t("prenosnyterminal"), t("maloobchod", C::LetterO)}),
        desk("mzdy", "Mzdy a personalistika", "Mzdy a personalistika\\Mzdy a personalistika.htm",
             {t("mzdy"), t("personalistika"), t("nepritomnosti"), t("dochazka"), t("mzprehled")}),
        desk("majetek", "Deraviro divorud", "Ostatni evidence\\Deraviro divorud.htm",
             {t("vmajetek"), t("terminy")}),
        desk("kniha jizd", "Kniha jízd", "Ostatni evidence\\Kniha jizd.htm", {t("knihajizd")}),
        desk("ostatni", "Ostatní procedury", "Ostatni evidence\\Ostatni evidence.htm",
             {t("firmy"), t("adresy"), t("ukoly", C::Letter1), t("katalog"), t("grafy"),
              t("zalohovani"), t("seznamy"), t("udrzba"), t("primykanalkb"), t("sbirkazakonu"),
              t("financnianalyzy")}),
        desk("seznamy", "Seznamy", "Ostatni evidence\\Ostatni evidence.htm",
             {t("ostatni"), t("strediska"), t("zakazky"), t("cinnosti"), t("texty"), t("cisrady"),
              t("kurzy"), t("sazbydph"), t("pristupy"), t("akce")}),
        desk("udrzba", "Údržba systému", "Udrzba systemu\\Udrzba systemu.htm",
             {t("ostatni"), t("import"), t("indexace"), t("obnova"), t("nulovani")}),
        desk("oblibene", "Oblíbené procedury", "Ostatni evidence\\Oblibene.htm", {}),
    };
}

bool tileShown(C condition, const CompanyContext& c) {
    switch (condition) {
        case C::Always:
            return true;
        case C::Ostrev:
            return !c.ostrevPath.trimmed().isEmpty();
        case C::Prispevkove:
            return c.has(QLatin1Char('1')) && c.prispevkoveMarker;
        case C::LetterO:
            return c.has(QLatin1Char('O'));
        case C::Letter1:
            return c.has(QLatin1Char('1'));
    }
    return false;
}

const QString kOblibeneVariable = QStringLiteral("pm_oblibene");

}  // namespace

// Built at the first call and constant afterwards, so the pointers findDesktop gives out stay
// valid.
const std::vector<DesktopDef>& desktopTable() {
    static const std::vector<DesktopDef> table = buildTable();
    return table;
}

const DesktopDef* findDesktop(const QString& name) {
    for (const DesktopDef& d : desktopTable())
        if (d.name == name) return &d;
    return nullptr;
}

// A desktop is kept when the table has it and its letter, if it needs one, is among the company's.
// Otherwise J goes before P: an unknown name gives jucetni for a company with the letters "JP",
// pucetni for one with only "P", and ostatni for one with neither.
QString allowedDesktop(const QString& plocha, const CompanyContext& company) {
    const QChar letter = desktopLetter(plocha);
    if (findDesktop(plocha) && (letter.isNull() || company.has(letter))) return plocha;
    if (company.has(QLatin1Char('J'))) return QStringLiteral("jucetni");
    if (company.has(QLatin1Char('P'))) return QStringLiteral("pucetni");
    return QStringLiteral("ostatni");
}

QStringList desktopTileNames(const DesktopDef& desktop, const CompanyContext& company,
                             const QStringList& favourites) {
    QStringList out;
    if (desktop.name == kOblibene) {
        for (const QString& f : favourites)
            if (!f.trimmed().isEmpty()) out << f.trimmed();
        return out;
    }
    for (const DesktopTile& tile : desktop.tiles)
        if (tileShown(tile.condition, company)) out << tile.name;
    return out;
}

// limit_ is the largest x at which a further tile in a row may start. With zoom 1, width 500 and
// delta 0 it is 430: seven tiles stand at x 10 to 400 in steps of 65, and the eighth, due at 465,
// wraps to x 10, y 85. The margin of 10 does not grow with the zoom.
TilePlacer::TilePlacer(double zoom, int desktopWidth, int widthDelta)
    : zoom_(zoom), limit_(desktopWidth - 70.0 * zoom + widthDelta) {}

QPointF TilePlacer::next() {
    if (first_) {
        first_ = false;
        pos_ = QPointF(10, 10);
        return pos_;
    }
    QPointF p(pos_.x() + 65.0 * zoom_, pos_.y());
    if (p.x() > limit_) p = QPointF(10, p.y() + 75.0 * zoom_);
    pos_ = p;
    return pos_;
}

QString FileOblibeneStore::path() {
    return knih::WindowSettings(kOblibene, nullptr, nullptr).memstanice(kOblibene);
}

// A missing variable gives an empty list, and a single value is read as a list of one. Blank
// entries are passed on as they are; desktopTileNames leaves them out.
QStringList FileOblibeneStore::read() const {
    knih::VariableSet vars;
    vars.read(path());
    QStringList out;
    const knih::Variable* v = vars.find(kOblibeneVariable);
    if (!v) return out;
    if (knih::isArray(*v)) {
        for (const knih::Value& e : std::get<knih::VariableArray>(*v).elements)
            out << knih::textOf(e);
    } else {
        out << knih::textOf(std::get<knih::Value>(*v));
    }
    return out;
}

void FileOblibeneStore::write(const QStringList& names) {
    std::vector<knih::Value> elements;
    for (const QString& n : names) elements.emplace_back(n);
    // An empty list is stored as one empty string, so reading it back gives one blank name, not an
    // empty list.
    if (elements.empty()) elements.emplace_back(QString());
    knih::VariableSet vars;
    vars.set(kOblibeneVariable, knih::VariableArray::oneDimensional(std::move(elements)));
    vars.write(path());
}

Plocha::Plocha(DesktopView& view, OblibeneStore& store, DesktopHooks hooks)
    : view_(view), store_(store), hooks_(std::move(hooks)) {}

double Plocha::zoom() const {
    const double z = zoomSource ? zoomSource() : knih::appState().zelvar.p_zvetsenizelvar;
    // A zoom of 0 would shrink the placer's steps to nothing and stack the tiles on one spot, so
    // zero and negative values count as 1.
    return z > 0 ? z : 1.0;
}

void Plocha::defplocha(const QString& mode) {
    const bool resize = mode.trimmed().toUpper() == QLatin1String("RESIZE");
    if (p_plocha == p_plochaakt) return;
    view_.clearForRebuild();
    const CompanyContext company = hooks_.companyNow();
    // The wanted name itself is corrected, so p_plocha ends up naming the desktop really built.
    p_plocha = allowedDesktop(p_plocha, company);
    const DesktopDef& desktop = *findDesktop(p_plocha);

    view_.setHeading(desktop.heading);
    const double z = zoom();
    TilePlacer placer(z, view_.desktopWidth(), view_.widthDelta());
    const QStringList favourites = desktop.name == kOblibene ? store_.read() : QStringList();
    for (const QString& name : desktopTileNames(desktop, company, favourites)) {
        const QPointF at = placer.next();
        if (!view_.showHiddenTile(name)) view_.addTile(name, at, z);
    }
    // Reached, for example, when there are no favourites. The long text is used only if it fits
    // the desktop's width.
    if (view_.visibleTileCount() == 0) {
        view_.showEmptyText(view_.textWidth(kEmptyDesktopText) > view_.desktopWidth()
                                ? kEmptyDesktopShortText
                                : kEmptyDesktopText);
    }
    // A resize only places the tiles again, so the help page is not asked for anew.
    if (!resize) view_.showHelpPage(desktop.helpPage);
    p_plochaakt = p_plocha;
    view_.restorePointer();
}

void Plocha::show(const QString& desktop) {
    p_plocha = desktop;
    defplocha();
}

// The desktop now built decides the meaning: on the favourites the tile is taken out, on another
// desktop it is added, each after a yes or no question. The given name is trimmed and put in lower
// case before it is compared or stored.
void Plocha::oblibene(const QString& tileName) {
    const QString name = tileName.trimmed().toLower();
    QStringList list = store_.read();
    knih::Messages& m = knih::messages();
    auto ask = [&m](const QString& text) {
        return m.messageBox({text, kOblibeneTitle, knih::MessageIcon::Question,
                             knih::Buttons::YesNo}) == knih::Answer::Yes;
    };
    // The list is captured by reference, so the write takes its content as it is at the call. A
    // failed write is reported here and gives false.
    auto save = [&] {
        try {
            store_.write(list);
            return true;
        } catch (const knih::SettingsWriteError& e) {
            m.error(QStringLiteral("Oblíbené položky nelze uložit: ") +
                    QString::fromUtf8(e.what()));
            return false;
        }
    };

    if (p_plochaakt == kOblibene) {
        if (!ask(kOblibeneRemove)) return;
        list.removeAll(name);
        list.removeAll(QString());
        // After a failed write the tile stays on the desktop, in step with the stored favourites.
        if (!save()) return;
        view_.disableTile(name);
        // With p_plochaakt empty, defplocha no longer takes the favourites as already built.
        p_plochaakt.clear();
        defplocha();
        return;
    }
    if (ask(kOblibeneAdd)) {
        if (list.contains(name)) {
            m.info(kOblibeneDuplicate, kOblibeneTitle);
        } else {
            // Drops the blank entry that stands for an empty list in the store.
            list.removeAll(QString());
            list << name;
        }
    }
    // Saved whatever the answer.
    save();
}

}  // namespace zelvar::shell::desktop
