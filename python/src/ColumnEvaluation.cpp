/*
 * Evaluates a formula over all records by cutting them into ranges, running each range on a thread
 * and merging the failure counts. EvaluateNumbers first tries to compile a program on the calling
 * thread, where BindColumn fills the list of columns that RunProgram later reads; without a
 * program WalkNumbers takes over. EvaluateCells goes straight to WalkCells. The threads share the
 * formula, the columns and the program, while each has its own cursor and its own part of out.
 */
#include "ColumnEvaluation.h"

#include "ColumnHooks.h"

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace lvrpy {
namespace {

using LVR = LVRUTLExpression;

// Records handed to one column call of the program: a few of its blocks, so that the scalars'
// buffers and the failure flags stay small and hot.
constexpr std::size_t kChunkRecords = 16 * LVRUTLExprProgram::kBlockRecords;

// A missing input is NaN as well, so a NaN in out does not by itself mean a failure; the
// FailureCount has to be asked.
constexpr double kFailed = std::numeric_limits<double>::quiet_NaN();

// Half open: end is the first record not taken, and begin equal to end is an empty range.
struct Range {
    std::size_t begin;
    std::size_t end;
};

// Contiguous ranges, one per thread, in whole chunks; fewer than threads when there are few
// records, and one empty range for no records.
std::vector<Range> SplitRecords(std::size_t records, unsigned threads) {
    // Rounded up, and at least 1 so that the clamp below has a valid upper bound even for no
    // records.
    const std::size_t chunks =
        std::max<std::size_t>(1, (records + kChunkRecords - 1) / kChunkRecords);
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, chunks);
    // Rounded up too, so there can be fewer ranges than parts: 5 chunks for 4 threads give 2
    // chunks per range, hence ranges of 2, 2 and 1.
    const std::size_t perPart = (chunks + parts - 1) / parts * kChunkRecords;
    std::vector<Range> ranges;
    // The empty() test lets the loop run once for 0 records, which gives RunSplit the range that
    // its run(0) needs.
    for (std::size_t begin = 0; ranges.empty() || begin < records; begin += perPart) {
        ranges.push_back({begin, std::min(records, begin + perPart)});
    }
    return ranges;
}

// Runs work(range) for every range, the first on the calling thread and each other on a thread
// of its own, and returns when all are done; the first exception a work raised is raised again
// here.
template <typename Work>
std::vector<FailureCount> RunSplit(const std::vector<Range>& ranges, const Work& work) {
    // Sized before a thread starts and not resized after, so each run writes only its own elements
    // and needs no lock.
    std::vector<FailureCount> counts(ranges.size());
    std::vector<std::exception_ptr> errors(ranges.size());
    auto run = [&](std::size_t i) {
        // An exception that left a thread's function would end the process, so it is kept for the
        // calling thread.
        try {
            counts[i] = work(ranges[i]);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(ranges.size());
    try {
        for (std::size_t i = 1; i < ranges.size(); ++i) {
            workers.emplace_back(run, i);
        }
    } catch (...) {
        // Starting a thread failed. Those already running use the locals above, and destroying a
        // joinable std::thread ends the process, so they are joined first.
        for (std::thread& worker : workers) {
            worker.join();
        }
        throw;
    }
    // Since run keeps what work throws, the joins below are still reached.
    run(0);
    for (std::thread& worker : workers) {
        worker.join();
    }
    // First means the lowest range, not the earliest in time.
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    return counts;
}

// The ranges ascend, so the first count that is not zero holds the lowest failed record: 0
// failures, 2 from record 5000 and 1 from record 9000 merge to 3 from record 5000.
FailureCount Merge(const std::vector<FailureCount>& counts) {
    FailureCount total;
    for (const FailureCount& count : counts) {
        if (count.count != 0 && total.count == 0) {
            total.first = count.first;
        }
        total.count += count.count;
    }
    return total;
}

// The callers go through their records in ascending order, which makes first the lowest one.
void NoteFailure(std::size_t record, FailureCount* count) {
    if (count->count++ == 0) {
        count->first = record;
    }
}

// The cursor the program is compiled with: it also collects the numeric columns that the binder
// binds, in the order of their column numbers.
struct BindingCursor : RecordCursor {
    using RecordCursor::RecordCursor;
    std::vector<const Column*> bound;
};

// Answers the column's position in bound, the order in which RunProgram lays out its pointers. ctx
// was passed as a RecordCursor*, so it goes back through that type before the cast to the derived
// cursor.
int BindColumn(void* ctx, const char* name) {
    auto* cursor = static_cast<BindingCursor*>(static_cast<RecordCursor*>(ctx));
    const Column* column = cursor->columns->Find(name);
    if (column == nullptr || !column->IsNumeric()) {
        return LVRUTLExprProgram::kNotBound;
    }
    // Compared by address, so a column asked for again, even under another name, keeps its one
    // number.
    const auto found = std::find(cursor->bound.begin(), cursor->bound.end(), column);
    if (found != cursor->bound.end()) {
        return static_cast<int>(found - cursor->bound.begin());
    }
    cursor->bound.push_back(column);
    return static_cast<int>(cursor->bound.size() - 1);
}

// i counts from the start of the current column call: with base 8192, an i of 3 makes the hooks
// read record 8195.
void SeekRecord(void* ctx, std::size_t i) {
    auto* cursor = static_cast<RecordCursor*>(ctx);
    cursor->record = cursor->base + i;
}

// One thread's share of a program's column evaluation.
FailureCount RunProgram(const LVRUTLExprProgram& program, const std::vector<const Column*>& bound,
                        const ColumnSet& columns, Range range, double* out) {
    RecordCursor cursor(columns);
    LVRUTLExprProgramState state(program, &cursor);
    std::vector<const double*> pointers(bound.size());
    std::vector<std::vector<double>> scalars(bound.size());
    for (std::size_t i = 0; i < bound.size(); ++i) {
        if (bound[i]->scalar) {
            // A scalar holds a single double while the program reads one per record, so a whole
            // chunk is filled once and reused for every chunk.
            scalars[i].assign(kChunkRecords, bound[i]->numbers[0]);
        }
    }
    // A plain array, because std::vector<bool> cannot hand out a bool*. It starts uninitialized
    // and is read only after EvalColumns answers something other than 0.
    std::unique_ptr<bool[]> failed(new bool[kChunkRecords]);
    FailureCount count;
    for (std::size_t begin = range.begin; begin < range.end; begin += kChunkRecords) {
        const std::size_t n = std::min(kChunkRecords, range.end - begin);
        for (std::size_t i = 0; i < bound.size(); ++i) {
            pointers[i] = bound[i]->scalar ? scalars[i].data() : bound[i]->numbers + begin;
        }
        // Set before the call, because SeekRecord adds it to the program's record numbers.
        cursor.base = begin;
        if (program.EvalColumns(state, pointers.data(), n, out + begin, failed.get()) == 0) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (failed[i]) {
                out[begin + i] = kFailed;
                NoteFailure(begin + i, &count);
            }
        }
    }
    return count;
}

FailureCount WalkNumbers(const Formula& formula, const ColumnSet& columns, Range range,
                         double* out) {
    RecordCursor cursor(columns);
    FailureCount count;
    for (std::size_t r = range.begin; r < range.end; ++r) {
        cursor.record = r;
        if (!LVR::ExprEvalReal(ColumnHooks(), &cursor, formula.tree(), &out[r], &cursor.chain)) {
            out[r] = kFailed;
            NoteFailure(r, &count);
        }
    }
    return count;
}

// Copies the value and leaves its release to the caller. A string is copied by its byte length, so
// a zero byte does not cut it short; a type without a case of its own becomes a null cell.
Cell CellOf(LVRUTLExprValue* value) {
    Cell cell;
    cell.type = LVR::ExprValueType(value);
    switch (cell.type) {
        case LVRUTL_TYPE_BOOL:
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            cell.number = LVR::ExprValueReal(value);
            break;
        case LVRUTL_TYPE_STRING: {
            const ZURUnicodeString text = LVR::ExprValueString(value);
            cell.text.assign(text.ConvertToChar(),
                             static_cast<std::size_t>(text.GetLengthInByte()));
            break;
        }
        default:
            cell.type = LVRUTL_TYPE_NULL;
            break;
    }
    return cell;
}

FailureCount WalkCells(const Formula& formula, const ColumnSet& columns, Range range, Cell* out) {
    RecordCursor cursor(columns);
    FailureCount count;
    for (std::size_t r = range.begin; r < range.end; ++r) {
        cursor.record = r;
        LVRUTLExprValue* value =
            LVR::ExprEvalValue(ColumnHooks(), &cursor, formula.tree(), &cursor.chain);
        if (value == nullptr) {
            out[r] = Cell();
            NoteFailure(r, &count);
            continue;
        }
        out[r] = CellOf(value);
        // out[r] has its own copy by now, so the value is released for each record rather than
        // left for the cursor's cleanup.
        LVR::ExprValueDelete(value, &cursor.chain);
    }
    return count;
}

}  // namespace

FailureCount EvaluateNumbers(const Formula& formula, const ColumnSet& columns,
                             const EvaluationOptions& options, double* out) {
    const std::vector<Range> ranges = SplitRecords(options.records, options.threads);
    std::unique_ptr<LVRUTLExprProgram> program;
    BindingCursor binding(columns);
    if (options.path == EvaluationPath::Fastest) {
        LVRUTL_EXPR_BINDER binder;
        binder.Column = &BindColumn;
        binder.Seek = &SeekRecord;
        // The hooks cast their void* context straight to RecordCursor*, so exactly that type is
        // passed.
        program = LVRUTLExprProgram::Compile(ColumnHooks(), static_cast<RecordCursor*>(&binding),
                                             formula.tree(), binder, nullptr);
    }
    if (program == nullptr) {
        return Merge(RunSplit(
            ranges, [&](Range range) { return WalkNumbers(formula, columns, range, out); }));
    }
    // bound is complete once Compile returns; the threads only read it.
    return Merge(RunSplit(ranges, [&](Range range) {
        return RunProgram(*program, binding.bound, columns, range, out);
    }));
}

FailureCount EvaluateCells(const Formula& formula, const ColumnSet& columns,
                           const EvaluationOptions& options, Cell* out) {
    const std::vector<Range> ranges = SplitRecords(options.records, options.threads);
    return Merge(
        RunSplit(ranges, [&](Range range) { return WalkCells(formula, columns, range, out); }));
}

std::string FailureReason(const Formula& formula, const ColumnSet& columns, std::size_t record) {
    RecordCursor cursor(columns);
    cursor.record = record;
    // Has to exist before the evaluation, whose reports it collects.
    LVRUTLReportCapture capture;
    LVRUTLExprValue* value =
        LVR::ExprEvalValue(ColumnHooks(), &cursor, formula.tree(), &cursor.chain);
    if (value != nullptr) {
        LVR::ExprValueDelete(value, &cursor.chain);
        return "the evaluation failed once and succeeded when repeated";
    }
    const std::string causes = LVRUTLReportCapture::Describe(capture.reports());
    return causes.empty() ? "the evaluation failed, with no report" : causes;
}

}  // namespace lvrpy
