// BenchEngine: one way of evaluating a formula once per record, this library's or a peer's or the
// compiled formula, behind one interface so that every engine runs in the same loop on the same
// records. An engine owns what it prepared; one thread.
#pragma once

#include "BenchFormulas.h"
#include "BenchRecords.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lvrbench {

// One record's result: real for a numeric formula, text for a text formula (valid until the
// engine's next evaluation).
struct BenchResult {
    double real = 0.0;
    std::string_view text;
};

class BenchEngine {
public:
    virtual ~BenchEngine() = default;
    // Readies formula for evaluation; false, with the reason in *why, when this engine cannot
    // run it. Called once per engine.
    virtual bool Prepare(const BenchFormula& formula, std::string* why) = 0;
    // The prepared formula on record; false when the evaluation fails.
    virtual bool Evaluate(const BenchRecord& record, BenchResult* result) = 0;
    // The prepared formula on every record in order, each result added to *sum (a text counts
    // its length), so that no evaluation can be left out; false at the first that fails.
    virtual bool EvaluateAll(const std::vector<BenchRecord>& records, double* sum) = 0;
};

// The base of every engine that evaluates: Engine supplies EvaluateRecord, and the record loop is
// compiled against it, so that the harness costs no call per record.
template <typename Engine>
class RecordLoopEngine : public BenchEngine {
public:
    bool Evaluate(const BenchRecord& record, BenchResult* result) final {
        return static_cast<Engine*>(this)->EvaluateRecord(record, result);
    }

    bool EvaluateAll(const std::vector<BenchRecord>& records, double* sum) final {
        // A local total, which the compiler may keep in a register across the evaluations.
        double total = 0.0;
        BenchResult result;
        for (const BenchRecord& record : records) {
            if (!static_cast<Engine*>(this)->EvaluateRecord(record, &result)) {
                return false;
            }
            total += result.real + static_cast<double>(result.text.size());
        }
        *sum += total;
        return true;
    }
};

// The reals a, b and c that an engine binds by address: the host copies each record's values in
// before it evaluates.
struct BoundReals {
    double a = 1.0;
    double b = 1.0;
    double c = 1.0;

    void Take(const BenchRecord& record) {
        a = record.a;
        b = record.b;
        c = record.c;
    }
};

struct EngineKind {
    const char* name;   // in benchmark names: eval/E1/<name>
    const char* label;  // the table's column heading
    std::unique_ptr<BenchEngine> (*make)();
};

std::unique_ptr<BenchEngine> MakeLvrutlEngine();
std::unique_ptr<BenchEngine> MakeMuparserEngine();
std::unique_ptr<BenchEngine> MakeMuparserxEngine();
std::unique_ptr<BenchEngine> MakeExprtkEngine();
std::unique_ptr<BenchEngine> MakeTinyexprEngine();
std::unique_ptr<BenchEngine> MakeCompiledEngine();
// An engine that refuses every formula with why: the stand-in for a peer not built in.
std::unique_ptr<BenchEngine> MakeAbsentEngine(const char* why);

// This library first, then the peers, then the compiled floor.
const std::vector<EngineKind>& EngineKinds();

}  // namespace lvrbench
