// The expression language of report layouts. It computes values and nothing else: no
// assignment, no I/O, no commands; it reads only the names the engine binds (fields of the
// current row, the caller's read-only named values, report variables, the page number) and
// calls only the built-in functions below and the ones the caller registers.
//
//   literals    12  0.10  'text'  "text"  true  false  null
//   names       castka  c_info.text  p_nadpis  v_celkem  _pageno  _pagecount  _recno
//   operators   + - * / %   = == != <> < <= > >=   and or not (&& || !)   ( )
//   functions   iif(c, a, b) (only the chosen branch is evaluated), empty, nvl, inlist,
//               between, len, upper, lower, trim, ltrim, rtrim, left, right, substr,
//               replicate, padl, padr, str, format, round, abs, int, min, max, val, date,
//               day, month, year, today, dtoc, ctod
//
// Numbers are exact (`Decimal`); `+` on a text joins the display forms; a date plus a number
// is a later date and a date minus a date is a number of days. Names and functions are not
// case sensitive. Parsing checks the syntax; binding resolves every name and function once
// before a report runs, so an unknown one is refused before anything is printed.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih::report {

// A function the caller adds: it receives evaluated arguments and returns a value, or sets
// `error` (a Czech reason) and returns anything.
struct Function {
    int minArgs = 0;
    int maxArgs = 0;  // -1: any number
    std::function<Value(const QList<Value>& args, QString* error)> call;
};

class FunctionTable {
public:
    // Adds or replaces a function; the names of built-in functions always mean the built-in.
    void add(const QString& name, Function function);
    const Function* find(const QString& name) const;

private:
    QHash<QString, Function> functions_;
};

// What a bound name reads.
enum class SlotKind { Field, Named, Variable, PageNumber, PageCount, RowNumber };
struct Slot {
    SlotKind kind = SlotKind::Field;
    int index = 0;
};

// Resolves names (given lower case) for binding.
class Scope {
public:
    virtual ~Scope() = default;
    virtual std::optional<Slot> resolve(const QString& name) const = 0;
};

// The values of the slots while a report runs.
class Frame {
public:
    virtual ~Frame() = default;
    virtual Value slot(const Slot& slot) const = 0;
};

class Expression {
public:
    static constexpr int kMaxLength = 4000;
    static constexpr int kMaxDepth = 64;

    Expression() = default;
    // Parses `text`; on a syntax error nullopt with the Czech reason and position in `error`.
    static std::optional<Expression> parse(const QString& text, QString* error);

    // Resolves names through `scope` and functions among the built-in ones and `functions`
    // (may be null). False with the reason when a name or function is unknown or a function
    // gets a wrong number of arguments.
    bool bind(const Scope& scope, const FunctionTable* functions, QString* error);

    // Evaluates a bound expression. False with the reason on a failure at run time (division
    // by zero, values of types an operator does not take, a number out of range).
    bool evaluate(const Frame& frame, Value* out, QString* error) const;

    const QString& text() const { return text_; }
    bool isEmpty() const { return nodes_.empty(); }
    // After binding: whether any name reads a slot of this kind.
    bool reads(SlotKind kind) const;

    struct Node;

private:
    QString text_;
    std::vector<Node> nodes_;
    int root_ = -1;
    friend class Parser;
    friend class Evaluator;
};

struct Expression::Node {
    enum class Op {
        Constant,
        Name,
        Negate,
        Not,
        Add,
        Subtract,
        Multiply,
        Divide,
        Modulo,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        And,
        Or,
        Call,
    };
    Op op = Op::Constant;
    int position = 0;  // in the text, for messages
    Value constant;
    QString name;           // Name, Call (lower case)
    std::vector<int> args;  // operands, arguments
    // Set by bind:
    Slot slot;
    int builtin = -1;
    const Function* function = nullptr;
};

}  // namespace zelvar::knih::report
