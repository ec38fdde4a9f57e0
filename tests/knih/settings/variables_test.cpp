/*
 * Checks that named variables written to a settings file come back unchanged, and that a read
 * gives one whole write or a clear Missing or Damaged result. Within one process, sets are written
 * to a temporary folder and read into another set. The atomicity test starts this same binary
 * twice, as a writer and a reader; environment variables give each child its role and the file
 * path, and a global test environment diverts it into childMain before a test can run. The
 * writer's last act is to create a .done file, which ends the reader's loop.
 */
#include "knih/settings/variables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "fakewindow.h"

namespace zelvar::testing {
namespace {

// ---- The settings file as a child process sees it (the atomicity test re-runs this binary).

const char* const kRoleVar = "ZELVAR_SETTINGS_ROLE";
const char* const kFileVar = "ZELVAR_SETTINGS_FILE";
constexpr int kWrites = 300;
// Counts the texts and, again, the arrays, so one generation holds 1 + 2 * 400 = 801 variables.
constexpr int kVariables = 400;

// One generation of a file: every variable carries the generation, so a read mixing two
// writes (or cut short) is seen.
VariableSet generation(int g) {
    VariableSet vars;
    vars.set(QStringLiteral("pm_generation"), Value{Decimal(g)});
    for (int i = 0; i < kVariables; ++i) {
        vars.set(QStringLiteral("pm_text%1").arg(i),
                 Value{QStringLiteral("generace %1 proměnná %2 ").arg(g).arg(i).repeated(3)});
        // The array repeats g twice and adds its parity, so an array from another generation
        // differs from the expected one. 1 + i % 28 runs from 1 to 28, which keeps the date within
        // January.
        vars.set(QStringLiteral("pm_array%1").arg(i),
                 VariableArray{2,
                               2,
                               {Value{Decimal(g)}, Value{Decimal(g)}, Value{g % 2 == 0},
                                Value{Date(2024, 1, 1 + i % 28)}}});
    }
    return vars;
}

// nullopt when the set is one whole generation, else what is wrong with it.
std::optional<QString> checkGeneration(const VariableSet& vars) {
    // The set names its own generation, and the whole expected set is rebuilt from that number.
    // One array or text left from another write then differs from its counterpart.
    const Variable* g = vars.find(QStringLiteral("pm_generation"));
    if (!g || isArray(*g)) return QStringLiteral("no generation");
    const int gen = int(numberOf(std::get<Value>(*g)).toInt64());
    // An equal count together with a match for each expected name leaves no room for extra
    // variables.
    if (vars.size() != 1 + 2 * kVariables) return QStringLiteral("%1 variables").arg(vars.size());
    const VariableSet expected = generation(gen);
    for (const QString& name : expected.names())
        if (*vars.find(name) != *expected.find(name)) return name + QStringLiteral(" differs");
    return std::nullopt;
}

int childMain() {
    const QString role = qEnvironmentVariable(kRoleVar);
    const QString path = qEnvironmentVariable(kFileVar);
    if (role == QLatin1String("writer")) {
        for (int g = 1; g <= kWrites; ++g) generation(g).write(path);
        // Created only after the last write, so a reader that sees it knows that no more
        // generations will come.
        QFile done(path + QStringLiteral(".done"));
        done.open(QIODevice::WriteOnly);
        return 0;
    }
    int reads = 0;
    QSet<qint64> seen;
    // The second condition forces at least one read, even when the writer has finished before the
    // reader gets here.
    while (!QFile::exists(path + QStringLiteral(".done")) || reads == 0) {
        VariableSet vars;
        if (vars.read(path) != ReadResult::Read) {
            std::fprintf(stderr, "read %d did not parse\n", reads);
            return 2;
        }
        if (auto fault = checkGeneration(vars)) {
            std::fprintf(stderr, "read %d: %s\n", reads, qPrintable(*fault));
            return 3;
        }
        seen.insert(
            numberOf(std::get<Value>(*vars.find(QStringLiteral("pm_generation")))).toInt64());
        ++reads;
    }
    // The parent takes the last line of the output as this number, because the test framework may
    // print lines of its own before the set-up runs. Nothing may be printed after it.
    std::printf("%lld\n", static_cast<long long>(seen.size()));
    return 0;
}

// When this binary was started as a child of the atomicity test, it plays its role instead of
// running the tests.
class ChildRole : public ::testing::Environment {
public:
    void SetUp() override {
        // Ends the child before the first test, with childMain's result as its exit code. In the
        // parent the variable is not set and the tests go on.
        if (qEnvironmentVariableIsSet(kRoleVar)) std::exit(childMain());
    }
};
// Registered during static initialization, so it is in place before the tests are run. The test
// framework takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kChildRole =
    ::testing::AddGlobalTestEnvironment(new ChildRole);

// ---- Round trip of every kind of variable.

struct RoundTripCase {
    // Becomes part of the test name, so it must be unique within the suite and hold only letters,
    // digits or underscores.
    const char* label;
    Variable value;
};

// Test names show the case's label.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

class VariableRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(VariableRoundTrip, SurvivesWriteAndRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faktury.001"));
    VariableSet out;
    out.set(QStringLiteral("pm_Hodnota"), GetParam().value);
    out.write(path);

    VariableSet in;
    ASSERT_EQ(in.read(path), ReadResult::Read);
    const Variable* v = in.find(QStringLiteral("PM_HODNOTA"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, GetParam().value);
    // The scale is compared on its own, so the trailing zeros of -1234567890123.4500 must come
    // back even if equality overlooks them.
    if (!isArray(*v) && typeOf(std::get<Value>(*v)) == ValueType::Number) {
        EXPECT_EQ(numberOf(std::get<Value>(*v)).scale(),
                  numberOf(std::get<Value>(GetParam().value)).scale());
    }
}

// The text has quotes, a line break, accents and a trailing blank; the time has milliseconds.
// Empty date and null are separate cases, as neither may turn into the other. The matrix has sizes
// 3 and 2 and so 3 * 2 = 6 elements.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, VariableRoundTrip,
    ::testing::Values(
        RoundTripCase{"text", text("Příliš žluťoučký kůň \"úpěl\"\r\n ")},
        RoundTripCase{"emptyText", text("")},
        RoundTripCase{"number", number("-1234567890123.4500")},
        RoundTripCase{"date", Value{Date(2024, 2, 29)}}, RoundTripCase{"emptyDate", Value{Date()}},
        RoundTripCase{"dateTime", Value{QDateTime(QDate(2024, 1, 15), QTime(10, 5, 7, 123))}},
        RoundTripCase{"logical", Value{true}}, RoundTripCase{"null", Value{}},
        RoundTripCase{"vector", VariableArray::oneDimensional({text("a"), number("1.5")})},
        RoundTripCase{"matrix", VariableArray{3,
                                              2,
                                              {text("a"), Value{false}, text("b"), Value{true},
                                               text("c"), Value{Date()}}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VariableSet, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    VariableSet vars;
    vars.set(QStringLiteral("pm_Datum0"), Value{true});
    vars.set(QStringLiteral("PM_DATUM0"), Value{false});
    EXPECT_EQ(vars.names(), QStringList{QStringLiteral("pm_Datum0")});
    EXPECT_EQ(*vars.find(QStringLiteral("pm_datum0")), Variable{Value{false}});
}

TEST(VariableSet, ReadingAddsToTheVariablesAlreadyDefined) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mem"));
    VariableSet file;
    file.set(QStringLiteral("pm_a"), text("ze souboru"));
    file.write(path);

    VariableSet vars;
    vars.set(QStringLiteral("PM_A"), text("dřívější"));
    vars.set(QStringLiteral("pm_b"), text("zůstane"));
    ASSERT_EQ(vars.read(path), ReadResult::Read);
    EXPECT_EQ(*vars.find(QStringLiteral("pm_a")), Variable{text("ze souboru")});
    EXPECT_EQ(*vars.find(QStringLiteral("pm_b")), Variable{text("zůstane")});
}

TEST(VariableSet, WritingReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mem"));
    VariableSet first;
    first.set(QStringLiteral("pm_stara"), Value{true});
    first.write(path);
    VariableSet second;
    second.set(QStringLiteral("pm_nova"), Value{true});
    second.write(path);

    VariableSet in;
    in.read(path);
    EXPECT_EQ(in.names(), QStringList{QStringLiteral("pm_nova")});
    // The folder must hold just the target, so a write may leave no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.mem")});
}

TEST(VariableSet, MissingAndDamagedFilesAddNothing) {
    QTemporaryDir dir;
    VariableSet vars;
    vars.set(QStringLiteral("pm_a"), Value{true});
    EXPECT_EQ(vars.read(dir.filePath(QStringLiteral("chybi.001"))), ReadResult::Missing);

    const QByteArray whole = generation(1).serialize();
    for (const QByteArray& bytes : {whole.left(whole.size() / 2), QByteArray("nesmysl"),
                                    QByteArray("{\"zelvar-settings\": 1}")}) {
        QFile f(dir.filePath(QStringLiteral("poskozeny.001")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(vars.read(f.fileName()), ReadResult::Damaged);
        // Half of generation 1 may contain many complete variables, yet none may be added: a
        // failed read leaves the set as it was.
        EXPECT_EQ(vars.names(), QStringList{QStringLiteral("pm_a")});
    }
}

TEST(VariableSet, AWriteThatCannotHappenIsReported) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("soubor")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of the target is a file: neither the folder nor the file can be made.
    EXPECT_THROW(generation(1).write(dir.filePath(QStringLiteral("soubor/x.mem"))),
                 SettingsWriteError);
}

// Two processes share a settings file, as workstations share company files: one rewrites it
// in a loop, the other reads and parses it in a loop. Every read must be one whole write.
TEST(VariableSet, AReaderNeverSeesAHalfWrittenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sdileny.mem"));
    // The reader may run before the writer's first write, and a missing file would make it exit
    // with 2.
    generation(0).write(path);

    auto start = [&](const char* role) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRoleVar), QString::fromLatin1(role));
        env.insert(QString::fromLatin1(kFileVar), path);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        return p;
    };
    auto reader = start("reader");
    auto writer = start("writer");
    // The reader stops only after the writer's .done file exists, so the writer is awaited first.
    ASSERT_TRUE(writer->waitForFinished(120000));
    ASSERT_TRUE(reader->waitForFinished(120000));

    EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    EXPECT_EQ(reader->exitCode(), 0) << reader->readAllStandardError().toStdString();
    // Several generations seen: the reads did fall between the writes.
    const int generationsSeen =
        reader->readAllStandardOutput().trimmed().split('\n').last().toInt();
    EXPECT_GT(generationsSeen, 2);
    VariableSet last;
    ASSERT_EQ(last.read(path), ReadResult::Read);
    EXPECT_EQ(*last.find(QStringLiteral("pm_generation")), Variable{Value{Decimal(kWrites)}});
}

}  // namespace
}  // namespace zelvar::testing
