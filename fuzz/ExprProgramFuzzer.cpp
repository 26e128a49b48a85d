// Differential fuzz target: compiled programs against the tree walker. The input is an
// expression line, optionally followed by a NUL and the columns' setup: the type of each of the
// columns a, b, c and d (real, int, bool, or a text that no column holds), and values mixed into
// a pool of edge values (zeros of both signs, negatives, NaN, infinities, huge, tiny) from which
// the records are drawn. The tree is evaluated with ExprEvalReal on every record, then through
// the program one record at a time (as machine code where the build has it, and through the
// record executor) and over the columns; any difference in success, value bits
// (NaN for NaN) or reports (their reasons and subjects, in order) ends the process.

#include "FuzzInput.h"
#include "FuzzReports.h"

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using lvrfuzz::Require;

constexpr std::size_t kColumns = 4;
constexpr const char* kNames[kColumns] = {"a", "b", "c", "d"};
constexpr double kInf = std::numeric_limits<double>::infinity();

const double kEdges[] = {0.0,      -0.0,         1.0,
                         -1.0,     0.5,          -2.5,
                         3.0,      1e308,        -1e308,
                         kInf,     -kInf,        std::numeric_limits<double>::quiet_NaN(),
                         4.9e-324, 2147483648.0, -2147483649.0,
                         57.1745,  1e-300,       31.0};

// The columns as the hooks and the binder see them; record is the one the hooks answer for.
struct Host {
    LVRUTL_EXPR_TYPE types[kColumns];  // STRING: not bound, a text through the hooks
    std::vector<double> values[kColumns];
    std::size_t record = 0;
    LVRUTLExprValue* chain = nullptr;
};

Host& Self(void* ctx) {
    return *static_cast<Host*>(ctx);
}

int ColumnOf(const char* name) {
    for (std::size_t k = 0; k < kColumns; ++k) {
        if (std::strcmp(name, kNames[k]) == 0)
            return static_cast<int>(k);
    }
    return -1;
}

LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void**) {
    const int k = ColumnOf(name);
    return k < 0 ? LVRUTL_TYPE_STRING : Self(ctx).types[k];
}

// A bound column's value as a value of its type, read as the program reads it; a text column
// gives the text of its number, any other name its own text.
LVRUTLExprValue* VariableEval(void* ctx, const char* name, void**, LVRUTLExprValue** chain) {
    const Host& host = Self(ctx);
    const int k = ColumnOf(name);
    if (k < 0)
        return LVR::ExprValueNewString(ZURUnicodeString(name), chain);
    LVRUTLExprValue* real = LVR::ExprValueNewReal(host.values[k][host.record], chain);
    LVRUTLExprValue* typed = real;
    switch (host.types[k]) {
        case LVRUTL_TYPE_INT:
            typed = LVR::ExprValueNewInt(LVR::ExprValueInt(real), chain);
            break;
        case LVRUTL_TYPE_BOOL:
            typed = LVR::ExprValueNewBool(LVR::ExprValueBool(real), chain);
            break;
        case LVRUTL_TYPE_STRING:
            typed = LVR::ExprValueNewString(LVR::ExprValueString(real), chain);
            break;
        default:
            return real;
    }
    LVR::ExprValueDelete(real, chain);
    return typed;
}

int Bind(void* ctx, const char* name) {
    const int k = ColumnOf(name);
    if (k < 0 || Self(ctx).types[k] == LVRUTL_TYPE_STRING)
        return LVRUTLExprProgram::kNotBound;
    return k;
}

void Seek(void* ctx, std::size_t i) {
    Self(ctx).record = i;
}

// The setup after the NUL: one byte of types (two bits a column), one of the record count, then
// values for the pool.
void SetUp(Host& host, const std::uint8_t* setup, std::size_t size) {
    lvrfuzz::ByteReader reader(setup, size);
    const auto flags = static_cast<std::uint32_t>(reader.Int());
    static constexpr LVRUTL_EXPR_TYPE kTypes[] = {LVRUTL_TYPE_REAL, LVRUTL_TYPE_INT,
                                                  LVRUTL_TYPE_BOOL, LVRUTL_TYPE_STRING};
    for (std::size_t k = 0; k < kColumns; ++k)
        host.types[k] = kTypes[(flags >> (2 * k)) & 3u];
    // Across a block's end now and then, so that blocks redone and blocks kept meet.
    const std::size_t records = (flags & 0x100u) != 0 ? 300 : 1 + ((flags >> 9) & 31u);
    std::vector<double> pool(std::begin(kEdges), std::end(kEdges));
    for (int i = 0; i < 4; ++i)
        pool.push_back(reader.Real());
    for (std::size_t k = 0; k < kColumns; ++k) {
        host.values[k].clear();
        for (std::size_t r = 0; r < records; ++r)
            host.values[k].push_back(pool[(r * (2 * k + 3) + k + (flags >> 14)) % pool.size()]);
    }
}

bool SameValue(double got, double want) {
    return std::memcmp(&got, &want, sizeof got) == 0 || (std::isnan(got) && std::isnan(want));
}

// What an evaluation reported: each report's reason and subject, in order.
using Reports = std::vector<std::pair<LVRUTLMessage::LVRMESSAGE_REASON, std::string>>;

Reports ReportsOf(const LVRUTLReportCapture& capture) {
    Reports reports;
    for (const LVRUTLReportCapture::Report& report : capture.reports())
        reports.emplace_back(report.reason, report.subject());
    return reports;
}

struct Outcome {
    bool ok;
    double value;
    Reports reports;
};

// The program one record at a time, against the walker's outcome on each.
void CheckRecordPath(const LVRUTLExprProgram& program, Host& host,
                     const std::vector<Outcome>& walker) {
    LVRUTLExprProgramState state(program, &host);
    std::vector<double> record(kColumns);
    for (std::size_t r = 0; r < walker.size(); ++r) {
        host.record = r;
        for (std::size_t k = 0; k < kColumns; ++k)
            record[k] = host.values[k][r];
        const LVRUTLReportCapture capture;
        double value = 0.0;
        const bool ok = program.EvalRecord(state, record.data(), &value);
        Require(ok == walker[r].ok, "a record succeeds where the walker succeeds");
        Require(!ok || SameValue(value, walker[r].value), "a record's value is the walker's");
        Require(ReportsOf(capture) == walker[r].reports,
                "a record reports what the walker reports");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvrfuzz::CheckEveryReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
    const lvrfuzz::ExactText text(data, textSize);
    Host host;
    const std::size_t setupAt = nul != nullptr ? textSize + 1 : size;
    SetUp(host, data + setupAt, size - setupAt);

    LVRUTL_EXPR_HOOKS hooks{};
    hooks.VariableNameValidate = [](void*, const char*) { return true; };
    hooks.VariableType = VariableType;
    hooks.VariableEval = VariableEval;
    const char* cursor = text.get();
    LVRUTL_EXPR* tree = nullptr;
    static_cast<void>(LVR::ExprValidate(&hooks, &host, &cursor, &tree));
    // Such a tree answers otherwise at each run, or reaches the world.
    if (tree == nullptr || LVRUTLExprAnalysis::AnyVariesBetweenEvaluations(tree)) {
        LVR::ExprDestroy(&hooks, &host, tree);
        return 0;
    }
    LVRUTL_EXPR_BINDER binder;
    binder.Column = Bind;
    binder.Seek = Seek;
    // As machine code where the build has it, and for the record executor alone.
    std::unique_ptr<LVRUTLExprProgram> program =
        LVRUTLExprProgram::Compile(&hooks, &host, tree, binder, nullptr);
    LVRUTLExprProgram::SetNativeCode(false);
    std::unique_ptr<LVRUTLExprProgram> executor =
        LVRUTLExprProgram::Compile(&hooks, &host, tree, binder, nullptr);
    LVRUTLExprProgram::SetNativeCode(true);
    Require(program != nullptr && executor != nullptr, "every tree the parser builds compiles");
    Require(!executor->RunsNativeCode(), "the switch keeps a program from machine code");

    const std::size_t n = host.values[0].size();
    std::vector<Outcome> walker;
    Reports walkerReports;
    for (std::size_t r = 0; r < n; ++r) {
        host.record = r;
        const LVRUTLReportCapture capture;
        Outcome outcome{false, 0.0, {}};
        outcome.ok = LVR::ExprEvalReal(&hooks, &host, tree, &outcome.value, &host.chain);
        outcome.reports = ReportsOf(capture);
        walkerReports.insert(walkerReports.end(), outcome.reports.begin(), outcome.reports.end());
        walker.push_back(outcome);
    }

    CheckRecordPath(*program, host, walker);
    CheckRecordPath(*executor, host, walker);

    LVRUTLExprProgramState state(*program, &host);

    const double* columns[kColumns];
    for (std::size_t k = 0; k < kColumns; ++k)
        columns[k] = host.values[k].data();
    std::vector<double> out(n, 0.0);
    std::unique_ptr<bool[]> failed(new bool[n]);
    const LVRUTLReportCapture capture;
    const std::size_t failures = program->EvalColumns(state, columns, n, out.data(), failed.get());
    Require(ReportsOf(capture) == walkerReports, "the columns report what the walker reports");
    std::size_t walkerFailures = 0;
    for (std::size_t r = 0; r < n; ++r) {
        walkerFailures += walker[r].ok ? 0u : 1u;
        Require(failed[r] == !walker[r].ok, "a record of the columns fails where the walker fails");
        Require(!walker[r].ok || SameValue(out[r], walker[r].value),
                "a record of the columns has the walker's value");
    }
    Require(failures == walkerFailures, "the columns count the walker's failures");

    program.reset();
    executor.reset();
    LVR::ExprCleanup(&host.chain);
    LVR::ExprDestroy(&hooks, &host, tree);
    return 0;
}
