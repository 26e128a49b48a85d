#include "CsvJob.h"

#include "BatchPipeline.h"
#include "ExitStatus.h"
#include "Options.h"
#include "aggregate/AggregateCollector.h"
#include "aggregate/AggregatePlan.h"
#include "fields/NumberColumns.h"
#include "input/CsvReader.h"
#include "output/CsvWriter.h"
#include "output/DistinctFiles.h"
#include "output/GzipDeflater.h"
#include "output/OutputFile.h"
#include "output/ProgressLine.h"
#include "output/RunTotals.h"
#include "steps/JobPlan.h"
#include "steps/ProgramCache.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/files/LVRUTLParallel.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lvrcalc {
namespace {

// The first batch, read before the run to tell the columns that hold numbers: at most this many
// records and this much text, or four chunks' worth in a test build of small chunks.
constexpr std::size_t kBatchRecords = 8192;
constexpr std::size_t kBatchText = std::size_t{1} << 20;

// The header row's text when it reads as one column but holds another usual delimiter.
std::string DelimiterHint(const CsvBatch& header, char delimiter) {
    // A header such as "a;b;c" read with ',' is the single field "a;b;c" and gets the hint for
    // ';'. With another delimiter, or with two or more fields, no hint is given. Tabs are looked
    // for first, so a name holding both gets the --tsv hint.
    if (delimiter != ',' || header.FieldCount(0) != 1) {
        return "";
    }
    const std::string_view name = header.Field(0, 0);
    if (name.find('\t') != std::string_view::npos) {
        return "the header reads as one column and holds tabs: for such a file give --tsv";
    }
    if (name.find(';') != std::string_view::npos) {
        return "the header reads as one column and holds ';': for such a file give "
               "--delimiter ';' (and --decimal-comma if its numbers have one)";
    }
    return "";
}

class CsvJob {
public:
    // Keeps references, not copies: options, host and reports must outlive the job.
    CsvJob(const Options& options, RecordHost& host, ReportCollector& reports)
        : options_(options), host_(host), reports_(reports) {}

    int Run();

private:
    int Prepare();
    int Plan();
    int ReadHeader(std::vector<std::string>& names);
    int OpenOutputs();
    void WriteHeader();
    bool Read(InputPiece& piece);
    // The most records the next batch may hold: --head's rest, or a batch's size.
    std::size_t BatchLimit() const;
    // Opens the next input and reads its header; false with inputError_ set when it cannot be
    // read or its header is not the first input's.
    bool OpenNext();
    // The input being read.
    CsvReader& reader() { return later_ ? *later_ : first_; }
    // Writes text to the output, compressed with -o FILE.gz.
    void WriteOutput(std::string_view text);
    bool Take(const CsvBatch& batch, BatchResult& result);
    void WriteErrors(const BatchResult& result, std::size_t count);
    int Finish();
    // With --agg: the rows, once every batch is taken in.
    int WriteAggregates();

    Options options_;  // with the steps that --agg adds
    RecordHost& host_;
    ReportCollector& reports_;
    // The first input's reader, which also parses the chunks of every input (they share its
    // delimiter and header), and the reader of a later input.
    CsvReader first_;
    std::optional<CsvReader> later_;
    std::size_t nextInput_ = 1;         // the next of options_.inputs to read
    bool restart_ = false;              // whether the next chunk starts another input
    std::deque<std::size_t> inputs_;    // per piece read and not taken, its input
    std::size_t takenInput_ = 0;        // the input of the last piece taken
    std::string inputError_;            // an input that cannot be read on, or empty
    std::uint64_t handed_ = 0;          // records handed to the run, for --head
    std::optional<GzipDeflater> gzip_;  // -o FILE.gz
    std::string compressed_;
    // Batches read before the run starts: the first record of a file without a header, and the
    // first batch, from which the columns that hold numbers are told.
    std::deque<CsvBatch> pending_;
    JobPlan plan_;
    std::optional<RunTotals> totals_;
    OutputFile output_;
    std::optional<OutputFile> errors_;  // with --errors
    std::optional<ProgressLine> progress_;
    std::unique_ptr<ProgramCache> programs_;  // none: record by record, by the walker
    unsigned threads_ = 1;
    AggregatePlan aggregate_;
    std::optional<AggregateCollector> collected_;  // with --agg, the batches taken so far
};

// Compiled programs evaluate the steps over blocks of records unless there are none, the plan
// needs its records one at a time, or this build evaluates by the walker alone.
bool UsesPrograms(const JobPlan& plan) {
    return BuildEvaluationPath() == EvaluationPath::Programs && !plan.steps.empty() &&
           EvaluatesInAnyOrder(plan);
}

int CsvJob::Run() {
    if (const int status = Prepare(); status != kExitOk) {
        return status;
    }
    // prev() hands values on from record to record: one evaluator sees them all, in order.
    threads_ = plan_.readsPrevious ? 1 : WorkerCount(options_.jobs);
    host_.TrackMissing(!options_.typing.missingAsZero);
    if (UsesPrograms(plan_)) {
        programs_ = std::make_unique<ProgramCache>(plan_, host_);
    }
    BatchSteps steps;
    steps.read = [this](InputPiece& piece) { return Read(piece); };
    steps.parse = [this](InputPiece& piece) { return first_.ParseChunk(piece.chunk, piece.batch); };
    steps.firstChunkLine = first_.line();
    // Each worker clones the host on its own thread, which only reads it.
    SinkFactory makeSink;
    if (aggregate_.aggregates()) {
        collected_.emplace(aggregate_, plan_, true);
        makeSink = [this] {
            return std::make_unique<AggregateCollector>(aggregate_, plan_, false);
        };
    }
    steps.makeEvaluator = [this, makeSink](unsigned) {
        return std::make_unique<RecordEvaluator>(plan_, host_.Clone(plan_.live), programs_.get(),
                                                 makeSink);
    };
    steps.take = [this](const CsvBatch& batch, BatchResult& result) { return Take(batch, result); };
    RunBatches(threads_, steps);
    return Finish();
}

int CsvJob::Prepare() {
    if (const int status = AppendAggregateSteps(options_, &aggregate_, std::cerr);
        status != kExitOk) {
        return status;
    }
    for (const std::string& input : options_.inputs) {
        const std::string shared =
            SharedFileProblem(input, options_.outputPath, options_.errorsPath);
        if (!shared.empty()) {
            std::cerr << "lvrcalc: " << shared << "\n";
            return kExitUsage;
        }
    }
    if (!first_.Open(*options_.csvPath, options_.delimiter)) {
        std::cerr << "lvrcalc: " << first_.error() << "\n";
        return kExitInputOutput;
    }
    if (const int status = Plan(); status != kExitOk) {
        return status;
    }
    if (const int status = OpenOutputs(); status != kExitOk) {
        return status;
    }
    WriteHeader();
    pending_.emplace_back();
    if (BatchLimit() == 0 ||
        !first_.Read(pending_.back(), BatchLimit(), std::min(kBatchText, 4 * BuildChunkBytes()))) {
        pending_.pop_back();
    }
    // JSON lines write every field as the value it is typed as.
    std::vector<std::size_t> judged = plan_.countedColumns;
    if (plan_.jsonLines) {
        judged.resize(plan_.columns.size());
        std::iota(judged.begin(), judged.end(), std::size_t{0});
    }
    plan_.numberColumns = FindNumberColumns(pending_.empty() ? CsvBatch() : pending_.back(),
                                            plan_.columns.size(), judged, plan_.typing);
    totals_.emplace(plan_, options_.strict);
    // The line would garble CSV written to the same terminal.
    progress_.emplace(stderr, isatty(STDERR_FILENO) != 0 && !output_.IsTerminal(), first_.size());
    return kExitOk;
}

// The header's names go once the host holds them.
int CsvJob::Plan() {
    std::vector<std::string> names;
    if (const int status = ReadHeader(names); status != kExitOk) {
        return status;
    }
    if (const int status = BuildJobPlan(options_, names, host_, reports_, plan_, std::cerr);
        status != kExitOk) {
        return status;
    }
    return BuildAggregatePlan(options_, plan_, &aggregate_, std::cerr);
}

int CsvJob::ReadHeader(std::vector<std::string>& names) {
    CsvBatch header;
    if (!first_.Read(header, 1)) {
        const std::string problem =
            first_.error().empty() ? *options_.csvPath + ": no header row" : first_.error();
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitInputOutput;
    }
    const std::string hint = DelimiterHint(header, options_.delimiter);
    if (!hint.empty() && !options_.noHeader) {
        std::cerr << "lvrcalc: " << *options_.csvPath << ": " << hint << "\n";
    }
    const std::size_t width = header.FieldCount(0);
    for (std::size_t i = 0; i < width; ++i) {
        names.push_back(options_.noHeader ? "c" + std::to_string(i + 1)
                                          : std::string(header.Field(0, i)));
    }
    if (options_.noHeader) {
        pending_.push_back(std::move(header));
    }
    // Other tools write an empty field of a one-column file as an empty line.
    first_.SetBlankLineIsRecord(width == 1);
    return kExitOk;
}

int CsvJob::OpenOutputs() {
    if (!output_.Open(options_.outputPath)) {
        std::cerr << "lvrcalc: " << output_.error() << "\n";
        return kExitInputOutput;
    }
    const std::string& path = options_.outputPath;
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
        gzip_.emplace();
    }
    if (options_.errorsPath.empty()) {
        return kExitOk;
    }
    errors_.emplace();
    if (!errors_->Open(options_.errorsPath)) {
        std::cerr << "lvrcalc: " << errors_->error() << "\n";
        return kExitInputOutput;
    }
    errors_->Write("row,line,expression,reason\n");
    return kExitOk;
}

void CsvJob::WriteHeader() {
    if (options_.noHeader || plan_.jsonLines) {
        return;
    }
    std::string text;
    CsvWriter writer(text, plan_.outputDelimiter);
    if (aggregate_.aggregates()) {
        for (const std::string& name : aggregate_.ColumnNames()) {
            writer.WriteField(name);
        }
    } else {
        for (const OutputColumn& column : plan_.outputs) {
            writer.WriteField(column.computed ? plan_.steps[column.index].name
                                              : plan_.columns[column.index]);
        }
    }
    writer.EndRecord();
    WriteOutput(text);
}

std::size_t CsvJob::BatchLimit() const {
    if (!options_.head) {
        return kBatchRecords;
    }
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(kBatchRecords, *options_.head - handed_));
}

// With --head the records are counted as they are read, so that they are parsed here.
bool CsvJob::Read(InputPiece& piece) {
    if (BatchLimit() == 0) {
        return false;
    }
    piece.parsed = !pending_.empty() || options_.head.has_value();
    piece.restartLine = 0;
    if (!pending_.empty()) {
        inputs_.push_back(0);
        piece.batch = std::move(pending_.front());
        pending_.pop_front();
        handed_ += piece.batch.size();
        return true;
    }
    for (;;) {
        const std::uint64_t line = reader().line();
        if (options_.head ? reader().Read(piece.batch, BatchLimit())
                          : reader().ReadChunk(piece.chunk, BuildChunkBytes())) {
            handed_ += piece.parsed ? piece.batch.size() : 0;
            piece.restartLine = restart_ && !piece.parsed ? line : 0;
            restart_ = false;
            inputs_.push_back(nextInput_ - 1);
            return true;
        }
        if (!reader().error().empty() || nextInput_ == options_.inputs.size() || !OpenNext()) {
            return false;
        }
    }
}

bool CsvJob::OpenNext() {
    const std::string& path = options_.inputs[nextInput_++];
    later_.emplace();
    if (!later_->Open(path, options_.delimiter)) {
        inputError_ = later_->error();
        return false;
    }
    later_->SetBlankLineIsRecord(plan_.columns.size() == 1);
    restart_ = true;
    if (options_.noHeader) {
        return true;
    }
    CsvBatch header;
    if (!later_->Read(header, 1)) {
        inputError_ = later_->error().empty() ? path + ": no header row" : later_->error();
        return false;
    }
    // Every input repeats the first one's header, whose names the plan's columns are.
    bool same = header.FieldCount(0) == plan_.columns.size();
    for (std::size_t i = 0; same && i < plan_.columns.size(); ++i) {
        same = header.Field(0, i) == plan_.columns[i];
    }
    if (!same) {
        inputError_ = path + ": its header is not that of " + *options_.csvPath +
                      "; the inputs are read as one table, under one header";
    }
    return same;
}

void CsvJob::WriteOutput(std::string_view text) {
    if (!gzip_) {
        output_.Write(text);
        return;
    }
    compressed_.clear();
    gzip_->Compress(text, compressed_);
    output_.Write(compressed_);
}

bool CsvJob::Take(const CsvBatch& batch, BatchResult& result) {
    takenInput_ = inputs_.front();
    inputs_.pop_front();
    const std::size_t count = totals_->Add(result);
    if (result.sink) {
        collected_->Merge(static_cast<AggregateCollector&>(*result.sink));
    }
    const std::size_t end = count == 0 ? 0 : result.outputEnds[count - 1];
    WriteOutput(std::string_view(result.output).substr(0, end));
    WriteErrors(result, count);
    progress_->Update(result.firstRow + batch.size() - 1, reader().bytesRead());
    return !totals_->stop() && output_.error().empty() && (!errors_ || errors_->error().empty());
}

void CsvJob::WriteErrors(const BatchResult& result, std::size_t count) {
    if (!errors_) {
        return;
    }
    std::string text;
    CsvWriter writer(text, ',');
    for (const Failure& failure : result.failures) {
        if (failure.row >= result.firstRow + count) {
            break;
        }
        writer.WriteField(std::to_string(failure.row));
        writer.WriteField(std::to_string(failure.line));
        writer.WriteField(plan_.steps[failure.expression].label);
        writer.WriteField(failure.reason);
        writer.EndRecord();
    }
    errors_->Write(text);
}

int CsvJob::Finish() {
    progress_->Finish();
    // The failures found are kept whatever ended the run, unless their own file failed; the
    // output, cut short then, is not.
    if (errors_ && !errors_->Commit()) {
        std::cerr << "lvrcalc: " << errors_->error() << "\n";
        return kExitInputOutput;
    }
    if (inputError_.empty()) {
        inputError_ = reader().error();
    }
    if (!inputError_.empty()) {
        std::cerr << "lvrcalc: " << inputError_ << "\n";
        return kExitInputOutput;
    }
    if (const auto& stop = totals_->stop()) {
        std::cerr << "lvrcalc: "
                  << (stop->first == kExitInputOutput ? options_.inputs[takenInput_] + ": " : "")
                  << stop->second << "\n";
        return stop->first;
    }
    if (const int status = WriteAggregates(); status != kExitOk) {
        return status;
    }
    if (gzip_) {
        compressed_.clear();
        gzip_->Finish(compressed_);
        output_.Write(compressed_);
    }
    if (!output_.Commit()) {
        std::cerr << "lvrcalc: " << output_.error() << "\n";
        return kExitInputOutput;
    }
    return totals_->Finish(std::cerr, options_.summary);
}

int CsvJob::WriteAggregates() {
    if (!collected_) {
        return kExitOk;
    }
    std::string text;
    std::string problem;
    if (!collected_->Write(text, threads_, &problem)) {
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitUsage;
    }
    if (collected_->unusableSamples() > 0) {
        std::cerr << "lvrcalc: " << collected_->unusableSamples()
                  << " samples without a from above their to took no part in the composites\n";
    }
    WriteOutput(text);
    return kExitOk;
}

}  // namespace

unsigned DefaultJobs() {
    const double hint = static_cast<double>(LVRUTLParallel::GetDesiredGranularity());
    const double threads = std::round(std::sqrt(hint));
    return threads < 1.0 ? 1 : static_cast<unsigned>(std::min(threads, 1024.0));
}

unsigned WorkerCount(unsigned requested) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return std::min(requested == 0 ? DefaultJobs() : requested, processors);
}

int RunCsvJob(const Options& options, RecordHost& host, ReportCollector& reports) {
    CsvJob job(options, host, reports);
    return job.Run();
}

}  // namespace lvrcalc
