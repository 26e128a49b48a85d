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
#include "output/OutputFile.h"
#include "output/ProgressLine.h"
#include "output/RowWriter.h"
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lvrcalc {
namespace {

constexpr std::size_t kBatchRecords = 8192;

// The header row's text when it reads as one column but holds another usual delimiter.
std::string DelimiterHint(const CsvBatch& header, char delimiter) {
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
    CsvJob(const Options& options, RecordHost& host, ReportCollector& reports)
        : options_(options), host_(host), reports_(reports) {}

    int Run();

private:
    int Prepare();
    int Plan();
    int ReadHeader(std::vector<std::string>& names);
    int OpenOutputs();
    void WriteHeader();
    bool Read(CsvBatch& batch);
    bool Take(const CsvBatch& batch, BatchResult& result);
    void WriteErrors(const BatchResult& result, std::size_t count);
    int Finish();
    // With --agg: the rows, once every batch is taken in.
    int WriteAggregates();

    Options options_;  // with the steps that --agg adds
    RecordHost& host_;
    ReportCollector& reports_;
    CsvReader reader_;
    // Batches read before the run starts: the first record of a file without a header, and the
    // first batch, from which the columns that hold numbers are told.
    std::deque<CsvBatch> pending_;
    JobPlan plan_;
    std::optional<RunTotals> totals_;
    OutputFile output_;
    std::optional<OutputFile> errors_;  // with --errors
    std::optional<ProgressLine> progress_;
    std::unique_ptr<ProgramCache> programs_;  // none: record by record, by the walker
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
    const unsigned threads = WorkerCount(options_.jobs);
    host_.TrackMissing(!options_.typing.missingAsZero);
    if (UsesPrograms(plan_)) {
        programs_ = std::make_unique<ProgramCache>(plan_, host_);
    }
    BatchSteps steps;
    steps.read = [this](CsvBatch& batch) { return Read(batch); };
    // Each worker clones the host on its own thread, which only reads it.
    SinkFactory makeSink;
    if (aggregate_.aggregates()) {
        collected_.emplace(aggregate_, plan_);
        makeSink = [this] { return std::make_unique<AggregateCollector>(aggregate_, plan_); };
    }
    steps.makeEvaluator = [this, makeSink](unsigned) {
        return std::make_unique<RecordEvaluator>(plan_, host_.Clone(plan_.live), programs_.get(),
                                                 makeSink);
    };
    steps.take = [this](const CsvBatch& batch, BatchResult& result) { return Take(batch, result); };
    RunBatches(threads, steps);
    return Finish();
}

int CsvJob::Prepare() {
    if (const int status = AppendAggregateSteps(options_, std::cerr); status != kExitOk) {
        return status;
    }
    const std::string shared =
        SharedFileProblem(*options_.csvPath, options_.outputPath, options_.errorsPath);
    if (!shared.empty()) {
        std::cerr << "lvrcalc: " << shared << "\n";
        return kExitUsage;
    }
    if (!reader_.Open(*options_.csvPath, options_.delimiter)) {
        std::cerr << "lvrcalc: " << reader_.error() << "\n";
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
    if (!reader_.Read(pending_.back(), kBatchRecords)) {
        pending_.pop_back();
    }
    plan_.numberColumns =
        FindNumberColumns(pending_.empty() ? CsvBatch() : pending_.back(), plan_.columns.size(),
                          plan_.countedColumns, plan_.typing);
    totals_.emplace(plan_, options_.strict);
    // The line would garble CSV written to the same terminal.
    progress_.emplace(stderr, isatty(STDERR_FILENO) != 0 && !output_.IsTerminal(), reader_.size());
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
    if (!reader_.Read(header, 1)) {
        const std::string problem =
            reader_.error().empty() ? *options_.csvPath + ": no header row" : reader_.error();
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
    reader_.SetBlankLineIsRecord(width == 1);
    return kExitOk;
}

int CsvJob::OpenOutputs() {
    if (!output_.Open(options_.outputPath)) {
        std::cerr << "lvrcalc: " << output_.error() << "\n";
        return kExitInputOutput;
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
    if (options_.noHeader) {
        return;
    }
    std::string text;
    CsvWriter writer(text, plan_.delimiter);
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
    output_.Write(text);
}

bool CsvJob::Read(CsvBatch& batch) {
    if (!pending_.empty()) {
        batch = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }
    return reader_.Read(batch, kBatchRecords);
}

bool CsvJob::Take(const CsvBatch& batch, BatchResult& result) {
    const std::size_t count = totals_->Add(result);
    if (result.sink) {
        collected_->Merge(static_cast<const AggregateCollector&>(*result.sink));
    }
    const std::size_t end = count == 0 ? 0 : result.outputEnds[count - 1];
    output_.Write(std::string_view(result.output).substr(0, end));
    WriteErrors(result, count);
    progress_->Update(result.firstRow + batch.size() - 1, reader_.bytesRead());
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
    if (!reader_.error().empty()) {
        std::cerr << "lvrcalc: " << reader_.error() << "\n";
        return kExitInputOutput;
    }
    if (const auto& stop = totals_->stop()) {
        std::cerr << "lvrcalc: "
                  << (stop->first == kExitInputOutput ? *options_.csvPath + ": " : "")
                  << stop->second << "\n";
        return stop->first;
    }
    if (const int status = WriteAggregates(); status != kExitOk) {
        return status;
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
    const std::vector<std::string> names = aggregate_.ColumnNames();
    RowWriter writer(text, RowWriter::Format::Csv, plan_.delimiter, &names);
    std::string problem;
    if (!collected_->Write(writer, &problem)) {
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitUsage;
    }
    if (collected_->unusableSamples() > 0) {
        std::cerr << "lvrcalc: " << collected_->unusableSamples()
                  << " samples without a from above their to took no part in the composites\n";
    }
    output_.Write(text);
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
