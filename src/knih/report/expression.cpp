/*
 * Turns the text of a report expression into a flat list of nodes and computes its value from the
 * slots of a frame. parse() cuts the text into tokens and lets Parser append the nodes, operands
 * before the operator that uses them, linked by index. bind() then fixes each name to a slot and
 * each call to a built-in or a caller's function; it has to succeed before evaluate(), where
 * Evaluator walks the nodes from the root. Faults travel inside as the exceptions SyntaxError and
 * EvalError; parse() and evaluate() turn them into a Czech message and a failed result.
 */
#include "knih/report/expression.h"

#include <array>
#include <stdexcept>

#include "knih/core/services.h"
#include "knih/report/format.h"

namespace zelvar::knih::report {

using Node = Expression::Node;
using Op = Node::Op;

namespace {

// Longest text a function may build (replicate, padl, padr) and longest joined text.
constexpr int kMaxBuiltText = 10000;
constexpr int kMaxJoinedText = 1000000;

// bind() stores the id as an int in the node, with -1 for a call that is not built in, and
// Evaluator::call() casts it back. A new function needs an id here, a row in kBuiltins and a case
// in call().
enum class Builtin {
    Iif,
    Empty,
    Nvl,
    Inlist,
    Between,
    Len,
    Upper,
    Lower,
    Trim,
    Ltrim,
    Rtrim,
    Left,
    Right,
    Substr,
    Replicate,
    Padl,
    Padr,
    Str,
    Format,
    Round,
    Abs,
    Int,
    Min,
    Max,
    Val,
    Date,
    Day,
    Month,
    Year,
    Today,
    Dtoc,
    Ctod,
};

// The argument limits are checked once, in bind(). Evaluator::call() relies on that and indexes
// the required arguments without looking at their number.
struct BuiltinDef {
    const char* name;
    Builtin id;
    int minArgs;
    int maxArgs;  // -1: any
};

// Names have to be in lower case here: the tokenizer lowers the names it reads and findBuiltin()
// compares them exactly.
constexpr std::array kBuiltins{
    BuiltinDef{"iif", Builtin::Iif, 3, 3},
    BuiltinDef{"empty", Builtin::Empty, 1, 1},
    BuiltinDef{"nvl", Builtin::Nvl, 2, 2},
    BuiltinDef{"inlist", Builtin::Inlist, 2, -1},
    BuiltinDef{"between", Builtin::Between, 3, 3},
    BuiltinDef{"len", Builtin::Len, 1, 1},
    BuiltinDef{"upper", Builtin::Upper, 1, 1},
    BuiltinDef{"lower", Builtin::Lower, 1, 1},
    BuiltinDef{"trim", Builtin::Trim, 1, 1},
    BuiltinDef{"ltrim", Builtin::Ltrim, 1, 1},
    BuiltinDef{"rtrim", Builtin::Rtrim, 1, 1},
    BuiltinDef{"left", Builtin::Left, 2, 2},
    BuiltinDef{"right", Builtin::Right, 2, 2},
    BuiltinDef{"substr", Builtin::Substr, 2, 3},
    BuiltinDef{"replicate", Builtin::Replicate, 2, 2},
    BuiltinDef{"padl", Builtin::Padl, 2, 3},
    BuiltinDef{"padr", Builtin::Padr, 2, 3},
    BuiltinDef{"str", Builtin::Str, 1, 2},
    BuiltinDef{"format", Builtin::Format, 2, 2},
    BuiltinDef{"round", Builtin::Round, 2, 2},
    BuiltinDef{"abs", Builtin::Abs, 1, 1},
    BuiltinDef{"int", Builtin::Int, 1, 1},
    BuiltinDef{"min", Builtin::Min, 2, -1},
    BuiltinDef{"max", Builtin::Max, 2, -1},
    BuiltinDef{"val", Builtin::Val, 1, 1},
    BuiltinDef{"date", Builtin::Date, 3, 3},
    BuiltinDef{"day", Builtin::Day, 1, 1},
    BuiltinDef{"month", Builtin::Month, 1, 1},
    BuiltinDef{"year", Builtin::Year, 1, 1},
    BuiltinDef{"today", Builtin::Today, 0, 0},
    BuiltinDef{"dtoc", Builtin::Dtoc, 1, 1},
    BuiltinDef{"ctod", Builtin::Ctod, 1, 1},
};

// The result points into the constant table, so a caller may keep it. A null result is no fault
// yet: bind() then tries the caller's functions.
const BuiltinDef* findBuiltin(const QString& name) {
    for (const BuiltinDef& b : kBuiltins)
        if (name == QLatin1String(b.name)) return &b;
    return nullptr;
}

// The wording for the argument count message: 3 and 3 give "3", 2 and 3 give "2 až 3", 2 and -1
// give "nejméně 2".
QString argCount(int minArgs, int maxArgs) {
    if (maxArgs < 0) return QStringLiteral("nejméně %1").arg(minArgs);
    if (minArgs == maxArgs) return QString::number(minArgs);
    return QStringLiteral("%1 až %2").arg(minArgs).arg(maxArgs);
}

// --- Tokens -------------------------------------------------------------------------------

enum class Tok { End, Number, String, Name, Symbol };

// The position counts from 1 because it is shown to the user; for a quoted text it is the place of
// the opening quote.
struct Token {
    Tok kind = Tok::End;
    QString text;  // name lower case, string contents, symbol, number text
    int position = 0;
};

// Not derived from std::exception, so it has to be caught by its own type, as parse() does.
struct SyntaxError {
    QString message;
};

// isLetter() goes by Unicode, so names with Czech accents are accepted. A digit may follow but not
// start a name.
bool nameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool namePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The list ends with an End token even for a blank text. Parser depends on it: it looks at the
// current token without testing the bounds.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (true) {
        while (i < n && s[i].isSpace()) ++i;
        if (i >= n) break;
        const QChar c = s[i];
        Token t;
        t.position = i + 1;
        // isDigit() also accepts digits of other scripts. Limited to ASCII here, such a digit at
        // the start of a token falls through to the illegal character error.
        if (c.isDigit() && c.unicode() < 128) {
            int j = i;
            while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
            // The dot belongs to the number only when a digit follows: 12.50 is one token, while
            // in "12." the dot is left over and refused as an illegal character.
            if (j + 1 < n && s[j] == QLatin1Char('.') && s[j + 1].isDigit()) {
                ++j;
                while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            QString text;
            bool closed = false;
            // Copies up to the matching quote. 'a''b' gives a'b, and the other kind of quote is an
            // ordinary character that needs no doubling.
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {  // a doubled quote is the quote itself
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                throw SyntaxError{QStringLiteral("neukončený text od pozice %1").arg(t.position)};
            t.kind = Tok::String;
            t.text = text;
            i = j;
        } else if (nameStart(c)) {
            int j = i;
            // Goes round once per dotted part, so a.b.c is also a single name. A dot with no name
            // start behind it ends the name.
            while (true) {
                while (j < n && namePart(s[j])) ++j;
                // a dotted name: alias.field
                if (j + 1 < n && s[j] == QLatin1Char('.') && nameStart(s[j + 1])) {
                    ++j;
                    continue;
                }
                break;
            }
            t.kind = Tok::Name;
            // Lowering here makes keywords, functions and fields independent of case; the later
            // comparisons are exact. Messages therefore show the name in lower case.
            t.text = s.mid(i, j - i).toLower();
            i = j;
        } else {
            static const QStringList two{QStringLiteral("=="), QStringLiteral("!="),
                                         QStringLiteral("<>"), QStringLiteral("<="),
                                         QStringLiteral(">="), QStringLiteral("&&"),
                                         QStringLiteral("||")};
            // Pairs are tried before single characters, otherwise <= would split into < and =. A
            // lone & or | is in neither list and is refused. On the last character mid() gives one
            // character, which matches no pair.
            const QString pair = s.mid(i, 2);
            if (two.contains(pair)) {
                t.text = pair;
                i += 2;
            } else if (QStringLiteral("+-*/%()=<>!,").contains(c)) {
                t.text = c;
                ++i;
            } else {
                throw SyntaxError{QStringLiteral("nepovolený znak „%1“ na pozici %2")
                                      .arg(QString(c), QString::number(t.position))};
            }
            t.kind = Tok::Symbol;
        }
        out.push_back(t);
    }
    // Placed one past the text, so a message about something missing at the end has a position:
    // for "(1" the missing parenthesis is reported at 3.
    Token end;
    end.position = n + 1;
    out.push_back(end);
    return out;
}

}  // namespace

// --- Parser -------------------------------------------------------------------------------

class Parser {
public:
    // Keeps a reference to the expression and appends to it, so the expression has to outlive the
    // parser. The tokens have to end with an End token.
    explicit Parser(Expression& e, std::vector<Token> tokens) : e_(e), t_(std::move(tokens)) {}

    // Each method below handles one level of precedence and calls the next tighter one: or, and,
    // not, comparison, + and -, then * / %, sign, operand. Each returns the index of the node at
    // the top of what it read.
    int parseAll() {
        const int root = orExpr();
        // The levels stop at the first token they cannot use. Without this test the rest of the
        // text would be ignored; "1 2" is refused at position 3.
        if (peek().kind != Tok::End)
            throw SyntaxError{QStringLiteral("nečekané „%1“ na pozici %2")
                                  .arg(peek().text, QString::number(peek().position))};
        return root;
    }

private:
    const Token& peek() const { return t_[pos_]; }
    // The kind is tested too, so the quoted text '+' is not mistaken for the operator.
    bool isSymbol(const char* s) const {
        return peek().kind == Tok::Symbol && peek().text == QLatin1String(s);
    }
    bool isWord(const char* w) const {
        return peek().kind == Tok::Name && peek().text == QLatin1String(w);
    }
    // Does not move past the End token, so peek() stays valid after the last token was taken.
    // Returns a copy because callers use the token after reading further.
    Token take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }

    // Nodes refer to each other by index, since an index stays right while the list grows and
    // moves its elements.
    int add(Node node) {
        e_.nodes_.push_back(std::move(node));
        return int(e_.nodes_.size()) - 1;
    }
    // Both operands have to be in the list already; the position is that of the operator, not of
    // the left operand.
    int binary(Op op, int a, int b, int position) {
        Node n;
        n.op = op;
        n.args = {a, b};
        n.position = position;
        return add(std::move(n));
    }

    // Limits the recursion of the parser for as long as the guard lives. Parentheses count twice:
    // (1) reaches depth 3, from the outer orExpr(), the parenthesis and the inner orExpr(). A
    // chain such as 1 + 1 + 1 is read by a loop and adds no depth.
    struct Depth {
        explicit Depth(Parser& p) : p(p) {
            if (++p.depth_ > Expression::kMaxDepth)
                throw SyntaxError{QStringLiteral("výraz je vnořen příliš hluboko")};
        }
        ~Depth() { --p.depth_; }
        Parser& p;
    };

    // The loosest level, also the entry for arguments and for the inside of parentheses. The loop
    // groups from the left: a or b or c is (a or b) or c.
    int orExpr() {
        Depth d(*this);
        int left = andExpr();
        while (isWord("or") || isSymbol("||")) {
            const int at = take().position;
            left = binary(Op::Or, left, andExpr(), at);
        }
        return left;
    }
    int andExpr() {
        int left = notExpr();
        while (isWord("and") || isSymbol("&&")) {
            const int at = take().position;
            left = binary(Op::And, left, notExpr(), at);
        }
        return left;
    }
    // Sits above comparison, so not a = b negates the whole comparison, and !a = b means the same,
    // unlike in C. It calls itself to allow repeated negation.
    int notExpr() {
        if (isWord("not") || isSymbol("!")) {
            Depth d(*this);
            Node n;
            n.op = Op::Not;
            n.position = take().position;
            n.args = {notExpr()};
            return add(std::move(n));
        }
        return comparison();
    }
    // Takes at most one comparison, with no chaining: in a < b < c the second < is left over and
    // ends up as a syntax error. Both = and == mean equality.
    int comparison() {
        int left = additive();
        struct Cmp {
            const char* symbol;
            Op op;
        };
        static constexpr Cmp cmps[] = {{"=", Op::Equal},     {"==", Op::Equal},
                                       {"!=", Op::NotEqual}, {"<>", Op::NotEqual},
                                       {"<", Op::Less},      {"<=", Op::LessEqual},
                                       {">", Op::Greater},   {">=", Op::GreaterEqual}};
        for (const Cmp& c : cmps) {
            if (isSymbol(c.symbol)) {
                const int at = take().position;
                left = binary(c.op, left, additive(), at);
                break;
            }
        }
        return left;
    }
    // Each result becomes the left operand of the next operator, so 10 - 3 - 2 is (10 - 3) - 2 =
    // 5. The level for * / % works the same way.
    int additive() {
        int left = multiplicative();
        while (isSymbol("+") || isSymbol("-")) {
            const Token t = take();
            left = binary(t.text == QLatin1String("+") ? Op::Add : Op::Subtract, left,
                          multiplicative(), t.position);
        }
        return left;
    }
    int multiplicative() {
        int left = unary();
        while (isSymbol("*") || isSymbol("/") || isSymbol("%")) {
            const Token t = take();
            const Op op = t.text == QLatin1String("*")   ? Op::Multiply
                          : t.text == QLatin1String("/") ? Op::Divide
                                                         : Op::Modulo;
            left = binary(op, left, unary(), t.position);
        }
        return left;
    }
    // A sign binds tighter than * and /, so -2 * 3 is (-2) * 3. Signs may repeat.
    int unary() {
        if (isSymbol("-") || isSymbol("+")) {
            Depth d(*this);
            const Token t = take();
            const int operand = unary();
            // A plus sign leaves no node, so its operand is not checked to be a number: +'a' is
            // simply the text.
            if (t.text == QLatin1String("+")) return operand;
            Node n;
            n.op = Op::Negate;
            n.position = t.position;
            n.args = {operand};
            return add(std::move(n));
        }
        return primary();
    }
    int primary() {
        const Token t = take();
        // The literals below set only the constant and rely on a new node being a constant; null
        // sets nothing and relies on that constant being null.
        Node n;
        n.position = t.position;
        switch (t.kind) {
            case Tok::Number: {
                // Decimal::parse() has two ways to fail: an empty result for a text that is no
                // number and an exception for one that is too large. The exception has to be
                // converted here because parse() catches only SyntaxError.
                std::optional<Decimal> d;
                try {
                    d = Decimal::parse(t.text);
                } catch (const DecimalOverflow&) {
                    throw SyntaxError{
                        QStringLiteral("číslo na pozici %1 je příliš velké").arg(t.position)};
                }
                if (!d)
                    throw SyntaxError{QStringLiteral("chybné číslo na pozici %1").arg(t.position)};
                n.constant = *d;
                return add(std::move(n));
            }
            case Tok::String:
                n.constant = t.text;
                return add(std::move(n));
            case Tok::Name: {
                // Tested before the name is looked at as a call or a field, so true, false and
                // null cannot serve as names of either.
                if (t.text == QLatin1String("true") || t.text == QLatin1String("false")) {
                    n.constant = t.text == QLatin1String("true");
                    return add(std::move(n));
                }
                if (t.text == QLatin1String("null")) return add(std::move(n));
                // Reached when an operator word stands where an operand belongs: "and b", but also
                // "a = not b", because not is looser than a comparison and needs parentheses
                // there.
                static const QStringList reserved{QStringLiteral("and"), QStringLiteral("or"),
                                                  QStringLiteral("not")};
                if (reserved.contains(t.text))
                    throw SyntaxError{QStringLiteral("chybí operand před „%1“ na pozici %2")
                                          .arg(t.text, QString::number(t.position))};
                n.name = t.text;
                if (isSymbol("(")) {
                    Depth d(*this);
                    take();
                    n.op = Op::Call;
                    // An empty list is allowed, as in today(). After a comma another argument has
                    // to come: f(1,) fails in orExpr() with a missing operand before the
                    // parenthesis.
                    if (!isSymbol(")")) {
                        while (true) {
                            n.args.push_back(orExpr());
                            if (!isSymbol(",")) break;
                            take();
                        }
                    }
                    expect(")");
                } else {
                    n.op = Op::Name;
                }
                return add(std::move(n));
            }
            case Tok::Symbol:
                if (t.text == QLatin1String("(")) {
                    // Parentheses leave no node of their own; they only decide which nodes become
                    // operands of which.
                    Depth d(*this);
                    const int inner = orExpr();
                    expect(")");
                    return inner;
                }
                throw SyntaxError{QStringLiteral("chybí operand před „%1“ na pozici %2")
                                      .arg(t.text, QString::number(t.position))};
            case Tok::End:
                throw SyntaxError{QStringLiteral("výraz končí bez operandu")};
        }
        throw SyntaxError{QStringLiteral("chybný výraz")};
    }
    // The position reported is that of the token found instead, which may be the End token.
    void expect(const char* symbol) {
        if (!isSymbol(symbol))
            throw SyntaxError{QStringLiteral("chybí „%1“ na pozici %2")
                                  .arg(QLatin1String(symbol))
                                  .arg(peek().position)};
        take();
    }

    Expression& e_;
    std::vector<Token> t_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// The error is written only when parsing fails, and must not be null then. A successful result is
// not bound yet: names and functions are still unknown text.
std::optional<Expression> Expression::parse(const QString& text, QString* error) {
    // The length is tested before any token is made, which also bounds the number of nodes.
    if (text.size() > kMaxLength) {
        *error = QStringLiteral("výraz je delší než %1 znaků").arg(kMaxLength);
        return std::nullopt;
    }
    Expression e;
    e.text_ = text;
    if (text.trimmed().isEmpty()) {
        *error = QStringLiteral("prázdný výraz");
        return std::nullopt;
    }
    try {
        // tokenize() is called inside the try block because it throws SyntaxError as well.
        Parser p(e, tokenize(text));
        e.root_ = p.parseAll();
    } catch (const SyntaxError& s) {
        *error = s.message;
        return std::nullopt;
    }
    return e;
}

// --- Binding ------------------------------------------------------------------------------

void FunctionTable::add(const QString& name, Function function) {
    // A second function under the same name, in any case, replaces the first.
    functions_.insert(name.toLower(), std::move(function));
}

// The pointer leads into the table, so it holds only while the table exists and is not changed.
const Function* FunctionTable::find(const QString& name) const {
    auto it = functions_.constFind(name.toLower());
    return it == functions_.constEnd() ? nullptr : &it.value();
}

// Walks the flat list rather than the tree, so names and calls in a branch that would never be
// taken are checked too. After a failure the earlier nodes are already changed, and the expression
// has to be bound again before it is evaluated.
bool Expression::bind(const Scope& scope, const FunctionTable* functions, QString* error) {
    for (Node& n : nodes_) {
        if (n.op == Op::Name) {
            const auto slot = scope.resolve(n.name);
            if (!slot) {
                *error = QStringLiteral("neznámý název „%1“").arg(n.name);
                return false;
            }
            n.slot = *slot;
        } else if (n.op == Op::Call) {
            int minArgs = 0, maxArgs = 0;
            // Cleared first because an expression may be bound again to another scope and table;
            // call() tests the function pointer first, so an old one would win over a built-in.
            n.builtin = -1;
            n.function = nullptr;
            // Built-ins are looked up first: a caller's function called iif or len is not reached.
            if (const BuiltinDef* b = findBuiltin(n.name)) {
                n.builtin = int(b->id);
                minArgs = b->minArgs;
                maxArgs = b->maxArgs;
            } else if (const Function* f = functions ? functions->find(n.name) : nullptr) {
                // The node keeps this pointer, so the function table has to stay alive and
                // unchanged until the last evaluate().
                n.function = f;
                minArgs = f->minArgs;
                maxArgs = f->maxArgs;
            } else {
                *error = QStringLiteral("neznámá funkce „%1“").arg(n.name);
                return false;
            }
            const int count = int(n.args.size());
            if (count < minArgs || (maxArgs >= 0 && count > maxArgs)) {
                *error = QStringLiteral("funkce „%1“: počet argumentů má být %2, je %3")
                             .arg(n.name, argCount(minArgs, maxArgs))
                             .arg(count);
                return false;
            }
        }
    }
    return true;
}

// The kind of a slot is filled in by bind(), so the answer has a meaning only after that. Names in
// branches that may never run count as read.
bool Expression::reads(SlotKind kind) const {
    for (const Node& n : nodes_)
        if (n.op == Op::Name && n.slot.kind == kind) return true;
    return false;
}

// --- Evaluation ---------------------------------------------------------------------------

namespace {

// Stops the evaluation with a text for the user. Like SyntaxError it is outside std::exception, so
// evaluate() has a separate handler for it.
struct EvalError {
    QString message;
};

// The noreturn mark lets the checks below end with this call instead of a return value.
[[noreturn]] void fail(const QString& message) { throw EvalError{message}; }

QString typeName(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return QStringLiteral("prázdná hodnota");
        case ValueType::Text:
            return QStringLiteral("text");
        case ValueType::Number:
            return QStringLiteral("číslo");
        case ValueType::Date:
            return QStringLiteral("datum");
        case ValueType::DateTime:
            return QStringLiteral("datum a čas");
        case ValueType::Logical:
            return QStringLiteral("logická hodnota");
    }
    return {};
}

// Null is refused here, unlike in text(), date() and logical(); operators that let null through
// test for it first. The reference leads into the value passed in and must not be kept longer than
// that value.
const Decimal& number(const Value& v, const QString& where) {
    if (auto d = std::get_if<Decimal>(&v)) return *d;
    fail(QStringLiteral("%1 očekává číslo, dostává %2").arg(where, typeName(v)));
}

// For counts, widths and days. The limit of one million either way makes the conversion to int
// lossless and leaves room for small sums such as start - 1. Null fails, so left(x, null) is an
// error.
int whole(const Value& v, const QString& where) {
    const Decimal& d = number(v, where);
    const int64_t i = d.toInt64();
    if (i < -1000000 || i > 1000000) fail(QStringLiteral("%1: číslo mimo rozsah").arg(where));
    return int(i);
}

// Null counts as empty text, so len(null) is 0. Other types are not converted: upper(5) fails.
QString text(const Value& v, const QString& where) {
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (isNull(v)) return {};
    fail(QStringLiteral("%1 očekává text, dostává %2").arg(where, typeName(v)));
}

// A value with a time loses the time. Null becomes the empty date, which the callers have to
// expect.
Date date(const Value& v, const QString& where) {
    if (auto d = std::get_if<Date>(&v)) return *d;
    if (auto t = std::get_if<QDateTime>(&v)) return Date(t->date());
    if (isNull(v)) return {};
    fail(QStringLiteral("%1 očekává datum, dostává %2").arg(where, typeName(v)));
}

// Null counts as false, so iif(null, 1, 2) gives 2. Numbers and texts are refused rather than
// converted.
bool logical(const Value& v, const QString& where) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (isNull(v)) return false;
    fail(QStringLiteral("%1 očekává logickou hodnotu, dostává %2").arg(where, typeName(v)));
}

// -1, 0, 1; values of different types cannot be compared (null only with null).
int compare(const Value& a, const Value& b) {
    // A filled value against null is a fault, not an inequality: x = null fails for a filled x. An
    // expression that may meet null should go through nvl() or empty() first.
    if (isNull(a) || isNull(b)) {
        if (isNull(a) && isNull(b)) return 0;
        fail(QStringLiteral("nelze porovnat prázdnou hodnotu s hodnotou typu %1")
                 .arg(typeName(isNull(a) ? b : a)));
    }
    const ValueType ta = typeOf(a), tb = typeOf(b);
    // QString::compare() promises only the sign of its result; this reduces it to -1, 0 or 1.
    auto order = [](auto cmp) { return cmp < 0 ? -1 : cmp > 0 ? 1 : 0; };
    if (ta == ValueType::Date && tb == ValueType::Date) {
        const auto c = std::get<Date>(a) <=> std::get<Date>(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // A date and a date with time are different types as well, so they do not compare. Neither do
    // a number and a text: 1 = '1' is a fault.
    if (ta != tb)
        fail(QStringLiteral("nelze porovnat %1 s hodnotou typu %2").arg(typeName(a), typeName(b)));
    switch (ta) {
        case ValueType::Text:
            // Goes by character codes and case, not by the Czech alphabet: 'Z' comes before 'a',
            // and 'č' after 'z'.
            return order(QString::compare(std::get<QString>(a), std::get<QString>(b)));
        case ValueType::Number: {
            const auto c = std::get<Decimal>(a) <=> std::get<Decimal>(b);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case ValueType::DateTime: {
            const QDateTime &x = std::get<QDateTime>(a), &y = std::get<QDateTime>(b);
            return x < y ? -1 : y < x ? 1 : 0;
        }
        case ValueType::Logical:
            // False is 0 and true is 1, so false sorts before true.
            return int(std::get<bool>(a)) - int(std::get<bool>(b));
        default:
            return 0;
    }
}

// Applied to the result of each joining +, so a long chain is stopped at the first step that
// passes the limit.
QString limited(QString s) {
    if (s.size() > kMaxJoinedText)
        fail(QStringLiteral("výsledný text je delší než %1 znaků").arg(kMaxJoinedText));
    return s;
}

}  // namespace

class Evaluator {
public:
    // Keeps only references; the expression and the frame have to outlive the evaluator.
    Evaluator(const Expression& e, const Frame& f) : e_(e), f_(f) {}

    // Computes the node at the index, calling itself for the operands. The index comes from the
    // root or from the arguments of another node.
    Value eval(int index) {
        const Node& n = e_.nodes_[size_t(index)];
        switch (n.op) {
            case Op::Constant:
                return n.constant;
            case Op::Name:
                return f_.slot(n.slot);
            case Op::Negate: {
                const Value v = eval(n.args[0]);
                if (isNull(v)) return v;
                return -number(v, QStringLiteral("znaménko minus"));
            }
            case Op::Not:
                return !logical(eval(n.args[0]), QStringLiteral("not"));
            case Op::And:
                // The right side is evaluated only when the left is true, so n <> 0 and 10 / n > 1
                // does not divide when n is 0. A fault on the skipped side stays unreported. Or
                // works likewise when its left side is true.
                return logical(eval(n.args[0]), QStringLiteral("and")) &&
                       logical(eval(n.args[1]), QStringLiteral("and"));
            case Op::Or:
                return logical(eval(n.args[0]), QStringLiteral("or")) ||
                       logical(eval(n.args[1]), QStringLiteral("or"));
            case Op::Add:
                // C++ does not fix which operand is computed first, here and in the operators
                // below. When both would fail, either message may appear.
                return add(eval(n.args[0]), eval(n.args[1]));
            case Op::Subtract:
                return subtract(eval(n.args[0]), eval(n.args[1]));
            case Op::Multiply:
            case Op::Divide:
            case Op::Modulo:
                return arithmetic(n.op, eval(n.args[0]), eval(n.args[1]));
            case Op::Equal:
                // All six comparisons go through compare(), so its rules on null and mixed types
                // hold for equality too.
                return compare(eval(n.args[0]), eval(n.args[1])) == 0;
            case Op::NotEqual:
                return compare(eval(n.args[0]), eval(n.args[1])) != 0;
            case Op::Less:
                return compare(eval(n.args[0]), eval(n.args[1])) < 0;
            case Op::LessEqual:
                return compare(eval(n.args[0]), eval(n.args[1])) <= 0;
            case Op::Greater:
                return compare(eval(n.args[0]), eval(n.args[1])) > 0;
            case Op::GreaterEqual:
                return compare(eval(n.args[0]), eval(n.args[1])) >= 0;
            case Op::Call:
                return call(n);
        }
        return {};
    }

private:
    // The order of the tests matters. Text comes first, so a text joined with null stays a text;
    // then null makes the sum null; then a date on either side takes the other operand as days.
    // Two dates fail, because the second is no number of days.
    static Value add(const Value& a, const Value& b) {
        if (std::holds_alternative<QString>(a) || std::holds_alternative<QString>(b))
            return limited(displayText(a) + displayText(b));
        if (isNull(a) || isNull(b)) return Value{};
        if (auto d = std::get_if<Date>(&a)) return plusDays(*d, b);
        if (auto d = std::get_if<Date>(&b)) return plusDays(*d, a);
        return number(a, QStringLiteral("sčítání")) + number(b, QStringLiteral("sčítání"));
    }
    static Value plusDays(const Date& d, const Value& days) {
        // An empty date stays empty, and the days are not even checked then.
        if (d.isEmpty()) return d;
        return d.addDays(whole(days, QStringLiteral("přičtení ke dni")));
    }
    // Date minus date is the number of days between them: 5 March - 1 March is 4, and the other
    // way round -4. An empty date gives null, since there is no distance to count. Texts have no
    // special meaning here and fail as non-numbers.
    static Value subtract(const Value& a, const Value& b) {
        if (isNull(a) || isNull(b)) return Value{};
        if (auto d = std::get_if<Date>(&a)) {
            if (auto e = std::get_if<Date>(&b)) {
                if (d->isEmpty() || e->isEmpty()) return Value{};
                return Decimal(int64_t(e->qdate().daysTo(d->qdate())));
            }
            // number() is called before the sign is turned so that a wrong type is reported as a
            // subtraction from a date.
            return plusDays(*d, Decimal(-number(b, QStringLiteral("odečtení od data"))));
        }
        return number(a, QStringLiteral("odčítání")) - number(b, QStringLiteral("odčítání"));
    }
    static Value arithmetic(Op op, const Value& a, const Value& b) {
        if (isNull(a) || isNull(b)) return Value{};
        const QString where =
            op == Op::Multiply ? QStringLiteral("násobení") : QStringLiteral("dělení");
        const Decimal& x = number(a, where);
        const Decimal& y = number(b, where);
        if (op == Op::Multiply) return x * y;
        // Has to come before both division and remainder, since the remainder divides too.
        if (y.isZero()) fail(QStringLiteral("dělení nulou"));
        if (op == Op::Divide) return x / y;
        // The remainder is what is left after taking away whole multiples, and it works on
        // fractions: 7.5 % 2 has the whole quotient 3, so 7.5 - 3 * 2 = 1.5.
        return x - x.divide(y, 0, RoundMode::Down) * y;
    }

    // A caller's function gets all its arguments computed in advance; the built-ins compute theirs
    // one by one when a case asks for them.
    Value call(const Node& n) {
        if (n.function) {
            QList<Value> args;
            for (int a : n.args) args.push_back(eval(a));
            QString error;
            Value v = n.function->call(args, &error);
            // The error text alone decides on failure; whatever value the function returned with
            // it is dropped.
            if (!error.isEmpty()) fail(QStringLiteral("funkce „%1“: %2").arg(n.name, error));
            return v;
        }
        const QString where = QStringLiteral("funkce „%1“").arg(n.name);
        // Evaluates the argument anew at each call, so a case that needs a value twice keeps it in
        // a variable.
        const auto arg = [&](int i) { return eval(n.args[size_t(i)]); };
        const int count = int(n.args.size());
        switch (Builtin(n.builtin)) {
            case Builtin::Iif:
                // Only the chosen branch is evaluated: iif(n = 0, 0, 100 / n) gives 0 for n = 0
                // without dividing.
                return logical(arg(0), where) ? arg(1) : arg(2);
            case Builtin::Empty:
                return isEmptyValue(arg(0));
            case Builtin::Nvl: {
                Value v = arg(0);
                return isNull(v) ? arg(1) : v;
            }
            case Builtin::Inlist: {
                const Value v = arg(0);
                // Stops at the first match, so later items are neither computed nor checked for
                // type: inlist(2, 1, 2, 'x') is true, while inlist(3, 1, 2, 'x') fails on the
                // text.
                for (int i = 1; i < count; ++i)
                    if (compare(v, arg(i)) == 0) return true;
                return false;
            }
            case Builtin::Between: {
                const Value v = arg(0);
                // Both bounds belong to the range. The upper one is not evaluated when the value
                // is already below the lower one.
                return compare(v, arg(1)) >= 0 && compare(v, arg(2)) <= 0;
            }
            case Builtin::Len:
                return Decimal(int64_t(text(arg(0), where).size()));
            case Builtin::Upper:
                return text(arg(0), where).toUpper();
            case Builtin::Lower:
                return text(arg(0), where).toLower();
            case Builtin::Trim:
                return text(arg(0), where).trimmed();
            case Builtin::Ltrim: {
                const QString s = text(arg(0), where);
                int i = 0;
                while (i < s.size() && s[i].isSpace()) ++i;
                return s.mid(i);
            }
            case Builtin::Rtrim: {
                QString s = text(arg(0), where);
                while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
                return s;
            }
            case Builtin::Left:
                // Negative counts are raised to 0 because left() and right() of QString return the
                // whole text for them.
                return text(arg(0), where).left(std::max(0, whole(arg(1), where)));
            case Builtin::Right:
                return text(arg(0), where).right(std::max(0, whole(arg(1), where)));
            case Builtin::Substr: {
                const QString s = text(arg(0), where);
                // Positions count from 1: substr('abcd', 2, 2) is 'bc'. A start below 1 becomes 1
                // and does not shorten the length, so substr('abcd', -1, 2) is 'ab'. The length -1
                // tells mid() to take the rest.
                const int start = std::max(1, whole(arg(1), where));
                const int length = count > 2 ? std::max(0, whole(arg(2), where)) : -1;
                return s.mid(start - 1, length);
            }
            case Builtin::Replicate: {
                const QString s = text(arg(0), where);
                const int times = std::max(0, whole(arg(1), where));
                // Tested before the text is built, in 64 bits, because a long text times a million
                // would not fit in an int.
                if (qint64(s.size()) * times > kMaxBuiltText)
                    fail(QStringLiteral("výsledný text je delší než %1 znaků").arg(kMaxBuiltText));
                return s.repeated(times);
            }
            case Builtin::Padl:
            case Builtin::Padr: {
                const QString s = text(arg(0), where);
                const int width = whole(arg(1), where);
                if (width > kMaxBuiltText)
                    fail(QStringLiteral("výsledný text je delší než %1 znaků").arg(kMaxBuiltText));
                const QString fill = count > 2 ? text(arg(2), where) : QStringLiteral(" ");
                // Only the first character of the fill is used; an empty fill means a space.
                const QChar c = fill.isEmpty() ? QLatin1Char(' ') : fill[0];
                // A text that is too long is cut at its right end by both functions: padl('12345',
                // 3) is '123', while padl('7', 3, '0') is '007'. A negative width gives an empty
                // text.
                if (width <= s.size()) return s.left(std::max(0, width));
                return Builtin(n.builtin) == Builtin::Padl ? s.rightJustified(width, c)
                                                           : s.leftJustified(width, c);
            }
            case Builtin::Str: {
                const Value v = arg(0);
                // With one argument any type is accepted; with a number of places the value has to
                // be a number, and null fails.
                if (count == 1) return displayText(v);
                const int places = whole(arg(1), where);
                if (places < 0 || places > Decimal::kMaxScale)
                    fail(QStringLiteral("%1: počet desetinných míst mimo rozsah").arg(where));
                return number(v, where).format(places, false);
            }
            case Builtin::Format: {
                const Value v = arg(0);
                QString error;
                // The pattern is parsed at each evaluation since it may be computed itself. A bad
                // pattern and a value it cannot show are separate faults.
                const auto f = DisplayFormat::parse(text(arg(1), where), &error);
                if (!f) fail(QStringLiteral("%1: %2").arg(where, error));
                const auto out = f->apply(v, &error);
                if (!out) fail(QStringLiteral("%1: %2").arg(where, error));
                return *out;
            }
            case Builtin::Round: {
                const Value v = arg(0);
                // Null is returned before the places are looked at, so a wrong number of places
                // goes unnoticed for it.
                if (isNull(v)) return v;
                const int places = whole(arg(1), where);
                if (places < -20 || places > Decimal::kMaxScale)
                    fail(QStringLiteral("%1: počet desetinných míst mimo rozsah").arg(where));
                // Negative places round to the left of the decimal point: round(1234, -2) is 1200,
                // with scale 0, as max() keeps the scale from going below zero.
                return number(v, where).round(places).withScale(std::max(0, places));
            }
            case Builtin::Abs: {
                const Value v = arg(0);
                return isNull(v) ? v : Value(number(v, where).abs());
            }
            case Builtin::Int: {
                const Value v = arg(0);
                // Drops the fraction instead of rounding to the nearest: int(2.9) is 2. The
                // Value(...) gives both branches of the conditional the same type.
                return isNull(v) ? v : Value(number(v, where).round(0, RoundMode::Down));
            }
            case Builtin::Min:
            case Builtin::Max: {
                // Of equal values the first one stays. The comparison follows compare(), so one
                // null among filled values is a fault and is not skipped.
                Value best = arg(0);
                for (int i = 1; i < count; ++i) {
                    Value v = arg(i);
                    const int c = compare(v, best);
                    if (Builtin(n.builtin) == Builtin::Min ? c < 0 : c > 0) best = v;
                }
                return best;
            }
            case Builtin::Val: {
                // A text that is no number gives the default Decimal without a fault; one that is
                // too large throws DecimalOverflow, which evaluate() reports.
                const auto d = Decimal::parse(text(arg(0), where).trimmed());
                return d ? *d : Decimal();
            }
            case Builtin::Date: {
                // The arguments are year, month and day. Impossible days are refused, not carried
                // into the next month: date(2024, 2, 30) fails.
                const QDate d(whole(arg(0), where), whole(arg(1), where), whole(arg(2), where));
                if (!d.isValid()) fail(QStringLiteral("%1: neplatné datum").arg(where));
                return Date(d);
            }
            case Builtin::Day: {
                const Date d = date(arg(0), where);
                // An empty date, and so also null, gives the default Decimal instead of a fault;
                // month and year do the same.
                return d.isEmpty() ? Decimal() : Decimal(d.day());
            }
            case Builtin::Month: {
                const Date d = date(arg(0), where);
                return d.isEmpty() ? Decimal() : Decimal(d.month());
            }
            case Builtin::Year: {
                const Date d = date(arg(0), where);
                return d.isEmpty() ? Decimal() : Decimal(d.year());
            }
            case Builtin::Today:
                // The clock is asked at each evaluation; the date is not remembered between rows.
                return Date(clock().today());
            case Builtin::Dtoc:
                return date(arg(0), where).toText();
            case Builtin::Ctod: {
                const auto d = Date::parse(text(arg(0), where));
                // Unlike val(), a text that cannot be read is a fault here.
                if (!d) fail(QStringLiteral("%1: text není datum").arg(where));
                return *d;
            }
        }
        return {};
    }

    const Expression& e_;
    const Frame& f_;
};

// Fills either the value or the error, never both, and leaves the other as it was. The nodes are
// not changed, so one bound expression serves row after row.
bool Expression::evaluate(const Frame& frame, Value* out, QString* error) const {
    // An expression that was never parsed has no root and counts as null, not as a fault.
    if (root_ < 0) {
        *out = Value{};
        return true;
    }
    try {
        *out = Evaluator(*this, frame).eval(root_);
        return true;
    } catch (const EvalError& e) {
        *error = e.message;
    } catch (const DecimalOverflow&) {
        *error = QStringLiteral("číslo mimo rozsah");
    } catch (const std::exception&) {
        *error = QStringLiteral("výraz nelze vyhodnotit");
    }
    // Reached from the handlers above. DecimalOverflow has its own, ahead of the general one, to
    // keep its more exact message.
    return false;
}

}  // namespace zelvar::knih::report
