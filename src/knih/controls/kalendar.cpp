/*
 * Shows a month as a grid of day buttons over a CalendarState that holds the current day. User
 * input changes the state first, and the widgets are then redrawn from it. The focus marks the
 * current day: focusing a button makes its day current, and each redraw gives the focus back to
 * the state's day. The state exists only from init on, so handlers connected in the constructor
 * check for it. Confirming returns the state's chosen value, cancelling returns false.
 */
#include "knih/controls/kalendar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "knih/controls/qvrtext.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

constexpr int kMargin = 10;
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 24;
constexpr int kTop = 44;  // the row of weekday labels

// Each button carries its day number in this dynamic property; 0 marks a cell outside the month.
const char* kDayProperty = "den";

}  // namespace

Kalendar::Kalendar(QWidget* parent) : EditDialog(QStringLiteral("kalendar"), parent) {
    setWindowTitle(QStringLiteral("Kalendář"));
    ftitle = QStringLiteral("Kalendář");
    p_helpindex = QStringLiteral("Personalistika");

    mesic_ = new Cobox(this);
    mesic_->setObjectName(QStringLiteral("CobMesic"));
    mesic_->setEditable(false);
    mesic_->addItems(calendarMonthNames());
    mesic_->setGeometry(kMargin, kMargin, 120, 24);
    rok_ = new Spin(this);
    rok_->setObjectName(QStringLiteral("SpiRok"));
    rok_->setRange(kCalendarFirstYear, kCalendarLastYear);
    rok_->setGeometry(kMargin + 130, kMargin, 80, 24);

    const QStringList weekdays = calendarWeekdayLabels();
    for (int column = 1; column <= kCalendarColumns; ++column) {
        auto* label = new QLabel(weekdays.at(column - 1), this);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(kMargin + (column - 1) * kCellWidth, kTop, kCellWidth, 18);
    }
    for (int row = 1; row <= kCalendarRows; ++row) {
        for (int column = 1; column <= kCalendarColumns; ++column) {
            auto* b = new QPushButton(this);
            // Names are row then column, so row 2, column 3 is Cmd23.
            b->setObjectName(QStringLiteral("Cmd%1%2").arg(row).arg(column));
            b->setGeometry(kMargin + (column - 1) * kCellWidth, kTop + 20 + (row - 1) * kCellHeight,
                           kCellWidth, kCellHeight);
            // Strong focus lets a mouse click focus the day, which is how a click selects it; no
            // click handler is connected.
            b->setFocusPolicy(Qt::StrongFocus);
            b->installEventFilter(this);
            // Row and column count from 1 while the array counts from 0, hence both subtractions;
            // dayButton uses the same formula.
            days_[(row - 1) * kCalendarColumns + column - 1] = b;
        }
    }
    const int buttonsTop = kTop + 20 + kCalendarRows * kCellHeight + 10;
    cmdZpet()->setGeometry(kMargin, buttonsTop, 100, 26);
    cmdUlozit()->setText(QStringLiteral("&Vybrat"));
    cmdUlozit()->setGeometry(kMargin + 110, buttonsTop, 100, 26);
    setFixedSize(2 * kMargin + kCalendarColumns * kCellWidth, buttonsTop + 26 + kMargin);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so drawing
    // from the state does not loop back here.
    connect(mesic_, &QComboBox::activated, this, [this](int index) {
        if (!state_) return;
        state_->showMonth(index + 1);
        draw();
    });
    connect(rok_, &QSpinBox::valueChanged, this, [this](int year) {
        // A year equal to the state's needs no redraw.
        if (!state_ || year == state_->year()) return;
        state_->showYear(year);
        draw();
    });
}

Kalendar::~Kalendar() = default;

int Kalendar::p_den() const { return state_ ? state_->day() : 0; }

QPushButton* Kalendar::dayButton(int row, int column) const {
    // Positions outside the grid give null rather than a read past the array.
    if (row < 1 || row > kCalendarRows || column < 1 || column > kCalendarColumns) return nullptr;
    return days_[(row - 1) * kCalendarColumns + column - 1];
}

bool Kalendar::init(const WindowRequest& request) {
    const Value start = request.args.isEmpty() ? Value{} : request.args.first().value;
    // The state is made anew at each init, from the first argument or an empty Value and today's
    // date; it must exist before showState.
    state_ = std::make_unique<CalendarState>(start, clock().today());
    p_datum = state_->start();
    setResult(false);
    showState();
    return true;
}

void Kalendar::showState() {
    {
        // The spinner reports changes made by code too; unblocked, setValue would enter its
        // handler and redraw in the middle of this update.
        const QSignalBlocker m(mesic_);
        const QSignalBlocker r(rok_);
        mesic_->setCurrentIndex(state_->month() - 1);
        rok_->setValue(state_->year());
    }
    draw();
}

void Kalendar::draw() {
    // Hiding the focused button hands the focus on; that is no day the user chose.
    drawing_ = true;
    const MonthGrid grid = state_->grid();
    for (int row = 1; row <= kCalendarRows; ++row) {
        for (int column = 1; column <= kCalendarColumns; ++column) {
            QPushButton* b = dayButton(row, column);
            const int day = grid.dayAt(row, column);
            b->setProperty(kDayProperty, day);
            b->setText(day ? QString::number(day) : QString());
            b->setVisible(day != 0);
        }
    }
    // Cleared before the focus is set, so this last move counts as an ordinary one and names the
    // day already current.
    drawing_ = false;
    focusCurrentDay();
}

void Kalendar::focusCurrentDay() {
    const auto cell = state_->grid().cellOf(state_->day());
    if (cell) dayButton(cell->first, cell->second)->setFocus(Qt::OtherFocusReason);
}

// Watches the day buttons; blank cells and events before init go to the base class.
bool Kalendar::eventFilter(QObject* watched, QEvent* e) {
    auto* b = qobject_cast<QPushButton*>(watched);
    const int day = b ? b->property(kDayProperty).toInt() : 0;
    if (!b || !state_ || day == 0) return EditDialog::eventFilter(watched, e);
    if (e->type() == QEvent::FocusIn) {
        if (!drawing_) state_->focusDay(day);
        // Returning false lets the button handle its own focus as well.
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Keypad arrows and Enter carry the keypad modifier and still count; with Shift, Ctrl or Alt
    // the key is left to the button.
    if (k->modifiers() & ~Qt::KeypadModifier) return false;
    std::optional<CalendarMove> move;
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ulozit();
            return true;
        case Qt::Key_Up:
            move = CalendarMove::Up;
            break;
        case Qt::Key_Down:
            move = CalendarMove::Down;
            break;
        case Qt::Key_Left:
            move = CalendarMove::Left;
            break;
        case Qt::Key_Right:
            move = CalendarMove::Right;
            break;
        default:
            return false;
    }
    // The move starts from the button that received the key, so the state is brought in line with
    // it first.
    state_->focusDay(day);
    // A true answer redraws the month, year and grid; otherwise moving the focus is enough.
    if (state_->move(*move))
        showState();
    else
        focusCurrentDay();
    // Consuming the key keeps the button from applying its own arrow navigation on top of this
    // move.
    return true;
}

void Kalendar::ulozit() {
    p_datum = state_->chosen();
    setResult(p_datum);
    close();
}

// The member and the result both become false, so p_datum no longer holds the starting date after
// a cancel by Zpět.
void Kalendar::zpet() {
    p_datum = false;
    setResult(p_datum);
    close();
}

}  // namespace zelvar::knih
