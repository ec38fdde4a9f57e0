/*
 * Passes a report date, and optionally the kind of date, between the dialog and properties of a
 * caller object. Opening resolves the caller, restores the remembered kind, writes it to the
 * caller at once and reads the starting date. Confirming writes the date, saves the kind and
 * closes. The result is built up in steps: each one takes the current result, changes its part and
 * sets it back, so the value and the object's entries survive one another.
 */
#include "knih/controls/datumsestavy.h"

#include <QPushButton>

#include "knih/controls/controlhooks.h"
#include "knih/controls/logic/dialogrules.h"
#include "knih/controls/qvrtext.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

const char* kDatum = "p_datum";
const char* kTypDatum = "p_typ_datum";
const QString kRemembered = QStringLiteral("p_typ_datum");

constexpr int kMargin = 10;
constexpr int kLabelWidth = 150;
constexpr int kRowHeight = 24;
constexpr int kKindRowTop = 44;
constexpr int kButtonsTopWithKind = 84;
constexpr int kButtonsTopWithoutKind = 48;

// Reads a caller property whatever type it is declared with; a missing property or an unlisted
// type gives an empty Value.
Value valueOfVariant(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Value>()) return v.value<Value>();
    if (v.metaType() == QMetaType::fromType<Date>()) return Value{v.value<Date>()};
    if (v.metaType().id() == QMetaType::QDate) return Value{Date(v.toDate())};
    if (v.metaType().id() == QMetaType::Int) return Value{Decimal(v.toInt())};
    if (v.metaType() == QMetaType::fromType<Decimal>()) return Value{v.value<Decimal>()};
    return {};
}

// Stores `value` in the caller's variable in the type the variable holds.
void setCallerVariable(QObject* caller, const char* name, const Value& value) {
    if (!caller) return;
    const QVariant old = caller->property(name);
    // A caller without the property is left untouched; setProperty would otherwise add a dynamic
    // property under that name.
    if (!old.isValid()) return;
    QVariant v;
    if (old.metaType() == QMetaType::fromType<Value>())
        v = QVariant::fromValue(value);
    else if (old.metaType().id() == QMetaType::QDate)
        v = dateOf(value).qdate();
    else if (old.metaType().id() == QMetaType::Int)
        v = static_cast<int>(numberOf(value).toInt64());
    else if (old.metaType() == QMetaType::fromType<Decimal>())
        v = QVariant::fromValue(numberOf(value));
    else if (typeOf(value) == ValueType::Date)
        v = QVariant::fromValue(dateOf(value));
    else
        v = QVariant::fromValue(value);
    caller->setProperty(name, v);
}

}  // namespace

Datumsestavy::Datumsestavy(QWidget* parent) : EditDialog(QStringLiteral("datumsestavy"), parent) {
    setWindowTitle(kDatumsestavyCaption);
    ftitle = kDatumsestavyCaption;
    auto* lblDatum = new QLabel(kDatumsestavyCaption, this);
    lblDatum->setObjectName(QStringLiteral("Lbl1"));
    lblDatum->setGeometry(kMargin, kMargin + 3, kLabelWidth, 18);
    datum_ = new Txtbox(this);
    datum_->setObjectName(QStringLiteral("TxtDatum"));
    // The box edits the caller's date; it is not a setting of the dialog.
    datum_->setProperty("controlSource", QString::fromLatin1(kDatum));
    datum_->setValue(Date());
    datum_->setGeometry(kMargin + kLabelWidth, kMargin, 90, kRowHeight);
    auto* cmdDatum = new QPushButton(QStringLiteral("..."), this);
    cmdDatum->setObjectName(QStringLiteral("CmdDatum"));
    cmdDatum->setGeometry(kMargin + kLabelWidth + 92, kMargin, 24, kRowHeight);
    // Without a focus policy the button leaves the focus in the date box when clicked.
    cmdDatum->setFocusPolicy(Qt::NoFocus);
    connect(cmdDatum, &QPushButton::clicked, this, &Datumsestavy::pickDate);

    lblTyp_ = new QLabel(kDatumsestavyKindLabel, this);
    lblTyp_->setObjectName(QStringLiteral("Lbl2"));
    lblTyp_->setGeometry(kMargin, kKindRowTop + 3, kLabelWidth, 18);
    typ_ = new Cobox(this);
    typ_->setObjectName(QStringLiteral("CobTypDatum"));
    typ_->addItems(reportDateKinds());
    typ_->setProperty("controlSource", QString::fromLatin1(kTypDatum));
    typ_->setGeometry(kMargin + kLabelWidth, kKindRowTop, 140, kRowHeight);
    // Connected after addItems, because the first item added already changes the current index and
    // would call bindKind during construction.
    connect(typ_, &QComboBox::currentIndexChanged, this, [this] { bindKind(); });

    cmdUlozit()->setText(QStringLiteral("&Dále"));
    // The width is 20 + 150 + 140 = 310, so the buttons span 62 to 152 and 158 to 248, with a gap
    // of 6 around the centre.
    const int width = 2 * kMargin + kLabelWidth + 140;
    cmdUlozit()->setGeometry(width / 2 - 93, kButtonsTopWithKind, 90, 26);
    cmdZpet()->setGeometry(width / 2 + 3, kButtonsTopWithKind, 90, 26);
    setFixedSize(width, kButtonsTopWithKind + 26 + kMargin);
}

bool Datumsestavy::init(const WindowRequest& request) {
    // The kind row appears only for a logical true; a missing argument or one of another type
    // hides it.
    const bool showKind = !request.args.isEmpty() &&
                          typeOf(request.args.first().value) == ValueType::Logical &&
                          logicalOf(request.args.first().value);
    // A null object in the second argument falls back to the parent window, which may be null too;
    // the helpers accept that.
    caller_ = request.args.size() > 1 && request.args.at(1).object
                  ? request.args.at(1).object.data()
                  : parentWidget();
    // True stands for cancelled, so closing the window without either button reports a cancel.
    setResult(true);

    // Settings travel through the property p_typ_datum, whose name is the list of what to restore;
    // the restored number is then passed through reportDateKind before it serves as an index.
    restorevariables({}, {}, {}, kRemembered);
    p_typ_datum = reportDateKind(Decimal(p_typ_datum));
    {
        // Signals are blocked and bindKind is called by hand below, so it runs exactly once even
        // when the index does not change and no signal would come.
        const QSignalBlocker block(typ_);
        typ_->setCurrentIndex(p_typ_datum - 1);
    }
    bindKind();
    const Value callerDate = caller_ ? valueOfVariant(caller_->property(kDatum)) : Value{};
    datum_->setValue(reportDateAtOpening(callerDate, clock().today()));
    // Hiding the row does not unbind it: the remembered kind has already gone to the caller. The
    // buttons move up from 84 to 48 and the height drops from 120 to 84.
    if (!showKind) {
        lblTyp_->hide();
        typ_->hide();
        cmdUlozit()->move(cmdUlozit()->x(), kButtonsTopWithoutKind);
        cmdZpet()->move(cmdZpet()->x(), kButtonsTopWithoutKind);
        setFixedSize(width(), kButtonsTopWithoutKind + 26 + kMargin);
    }
    datum_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Kinds count from 1 and list rows from 0, so the first row gives kind 1. This also runs on each
// change of the list, and cancelling does not take the kind back from the caller.
void Datumsestavy::bindKind() {
    const int kind = typ_->currentIndex() + 1;
    setCallerVariable(caller_, kTypDatum, Decimal(kind));
    WindowResult r = result();
    r.object.insert(QString::fromLatin1(kTypDatum), kind);
    setResult(r);
}

void Datumsestavy::pickDate() {
    // The qualified name is needed because this method hides the free function pickDate. Without a
    // chosen date the box keeps its value; the focus returns to it either way.
    if (const std::optional<Date> picked = knih::pickDate(datum_, dateOf(datum_->value()))) {
        datum_->setValue(*picked);
        datum_->p_selectcalendar = true;
    }
    datum_->setFocus(Qt::OtherFocusReason);
}

void Datumsestavy::ulozit() {
    const Date d = dateOf(datum_->value());
    setCallerVariable(caller_, kDatum, d);
    WindowResult r = result();
    r.object.insert(QString::fromLatin1(kDatum), QVariant::fromValue(d));
    setResult(r);
    // The member must be updated before saving, since savevariables is given just its name.
    p_typ_datum = typ_->currentIndex() + 1;
    try {
        savevariables({}, {}, {}, kRemembered);
    } catch (const SettingsWriteError& e) {
        // The date is chosen all the same; only the kind is not remembered.
        messages().error(QStringLiteral("Volbu data sestavy se nepodařilo uložit: ") +
                         QString::fromStdString(e.what()));
    }
    finishWith(false);
}

void Datumsestavy::zpet() { finishWith(true); }

// Changes only the value of the result, so the entries already put in its object reach the caller
// on both ways out.
void Datumsestavy::finishWith(bool cancelled) {
    WindowResult r = result();
    r.value = cancelled;
    setResult(r);
    close();
}

}  // namespace zelvar::knih
