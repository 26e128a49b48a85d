#include "CsvJob.h"

#include "CsvReader.h"
#include "CsvWriter.h"
#include "ExitStatus.h"
#include "FieldValue.h"
#include "Options.h"
#include "OutputFile.h"
#include "ParsedExpression.h"
#include "ProgressLine.h"
#include "RecordHost.h"
#include "ReportCollector.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

struct AddedColumn {
    std::string name;
    std::string label;  // "--add NAME", for messages
    ParsedExpression expression;
    LVRUTLExprValue* value;  // the column's variable in the host
};

// The first record that failed, kept for the closing message.
struct FirstFailure {
    std::uint64_t row = 0;
    std::string label;
    std::vector<ReportCollector::Report> reports;
};

std::string Describe(const FirstFailure& failure) {
    std::string text = "row " + std::to_string(failure.row) + ", " + failure.label;
    for (const ReportCollector::Report& report : failure.reports) {
        if (!report.subject.empty()) {
            text += " (" + report.subject + ")";
        }
    }
    return text;
}

class CsvJob {
public:
    CsvJob(const Options& options, RecordHost& host, ReportCollector& reports)
        : options_(options), host_(host), reports_(reports) {}

    int Run();

private:
    int Prepare();
    int DefineColumns(const CsvReader::Record& header);
    int ParseExpressions();
    std::optional<ParsedExpression> ParseOne(const std::string& label, const std::string& text);
    void WriteHeader(const CsvReader::Record& header);
    // Evaluates and writes one record. Returns an exit status to stop with, or nothing to go on.
    std::optional<int> Process(const CsvReader::Record& record);
    bool Evaluate(const std::string& label, LVRUTL_EXPR* tree, LVRUTLExprValue* result);
    bool Accepts();
    int Finish();

    const Options& options_;
    RecordHost& host_;
    ReportCollector& reports_;
    CsvReader reader_;
    OutputFile output_;
    std::optional<CsvWriter> writer_;

    std::vector<LVRUTLExprValue*> columns_;  // the input columns' variables, in header order
    std::vector<AddedColumn> added_;
    std::optional<ParsedExpression> where_;

    std::uint64_t rowsRead_ = 0;
    std::uint64_t rowsWritten_ = 0;
    std::uint64_t rowsFailed_ = 0;
    bool rowFailed_ = false;  // some expression of the current row failed
    FirstFailure firstFailure_;
};

int CsvJob::Run() {
    const int prepared = Prepare();
    if (prepared != kExitOk) {
        return prepared;
    }
    // The line would garble CSV written to the same terminal.
    const bool outputOnTerminal = output_.stream() == stdout && isatty(STDOUT_FILENO) != 0;
    ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0 && !outputOnTerminal, reader_.size());
    CsvReader::Record record;
    while (reader_.Next(record)) {
        ++rowsRead_;
        if (const std::optional<int> stop = Process(record)) {
            return *stop;
        }
        progress.Update(rowsRead_, reader_.bytesRead());
    }
    progress.Finish();
    if (!reader_.error().empty()) {
        std::cerr << "lvrcalc: " << reader_.error() << "\n";
        return kExitInputOutput;
    }
    return Finish();
}

int CsvJob::Prepare() {
    if (!reader_.Open(*options_.csvPath)) {
        std::cerr << "lvrcalc: " << reader_.error() << "\n";
        return kExitInputOutput;
    }
    CsvReader::Record header;
    if (!reader_.Next(header)) {
        const std::string problem =
            reader_.error().empty() ? *options_.csvPath + ": no header row" : reader_.error();
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitInputOutput;
    }
    if (const int status = DefineColumns(header); status != kExitOk) {
        return status;
    }
    if (const int status = ParseExpressions(); status != kExitOk) {
        return status;
    }
    if (!output_.Open(options_.outputPath)) {
        std::cerr << "lvrcalc: " << output_.error() << "\n";
        return kExitInputOutput;
    }
    writer_.emplace(output_.stream());
    WriteHeader(header);
    return kExitOk;
}

int CsvJob::DefineColumns(const CsvReader::Record& header) {
    for (auto name = header.begin(); name != header.end(); ++name) {
        LVRUTLExprValue* value = host_.AddVariable(*name);
        if (value != nullptr) {
            columns_.push_back(value);
            continue;
        }
        if (std::find(header.begin(), name, *name) != name) {
            std::cerr << "lvrcalc: " << *options_.csvPath << ": the header names column \"" << *name
                      << "\" twice\n";
            return kExitInputOutput;
        }
        std::cerr << "lvrcalc: -D " << *name << ": " << *options_.csvPath
                  << " has a column of that name\n";
        return kExitUsage;
    }
    return kExitOk;
}

int CsvJob::ParseExpressions() {
    for (const std::string& assignment : options_.adds) {
        std::string name;
        std::string text;
        if (!SplitAssignment(assignment, &name, &text)) {
            std::cerr << "lvrcalc: --add " << assignment << ": expected NAME=EXPR\n";
            return kExitUsage;
        }
        const std::string label = "--add " + name;
        // Parsed before the column exists, so that an expression cannot refer to its own
        // column; the columns added after it do not exist yet either.
        std::optional<ParsedExpression> expression = ParseOne(label, text);
        if (!expression) {
            return kExitUsage;
        }
        LVRUTLExprValue* value = host_.AddVariable(name);
        if (value == nullptr) {
            std::cerr << "lvrcalc: " << label << ": a column or variable \"" << name
                      << "\" exists already\n";
            return kExitUsage;
        }
        added_.push_back({name, label, std::move(*expression), value});
    }
    if (options_.where) {
        where_ = ParseOne("--where", *options_.where);
        if (!where_) {
            return kExitUsage;
        }
    }
    return kExitOk;
}

std::optional<ParsedExpression> CsvJob::ParseOne(const std::string& label,
                                                 const std::string& text) {
    ParsedExpression parsed = ParsedExpression::Parse(host_, reports_, text);
    if (!parsed.ok()) {
        std::cerr << parsed.ErrorMessage(label);
        return std::nullopt;
    }
    std::cerr << parsed.WarningMessage(label);
    return parsed;
}

void CsvJob::WriteHeader(const CsvReader::Record& header) {
    for (const std::string& name : header) {
        writer_->WriteField(name);
    }
    for (const AddedColumn& column : added_) {
        writer_->WriteField(column.name);
    }
    writer_->EndRecord();
}

std::optional<int> CsvJob::Process(const CsvReader::Record& record) {
    if (record.size() != columns_.size()) {
        std::cerr << "lvrcalc: " << *options_.csvPath << ": row " << rowsRead_ << " has "
                  << record.size() << " fields, the header " << columns_.size() << "\n";
        return kExitInputOutput;
    }
    for (std::size_t i = 0; i < record.size(); ++i) {
        StoreFieldValue(record[i], columns_[i]);
    }
    rowFailed_ = false;
    for (AddedColumn& column : added_) {
        Evaluate(column.label, column.expression.tree(), column.value);
    }
    const bool keep = Accepts();
    if (rowFailed_) {
        ++rowsFailed_;
        if (options_.strict) {
            std::cerr << "lvrcalc: stopped at the first failure: " << Describe(firstFailure_)
                      << "\n";
            return kExitRecordsFailed;
        }
    }
    if (!keep) {
        return std::nullopt;
    }
    for (const std::string& field : record) {
        writer_->WriteField(field);
    }
    for (const AddedColumn& column : added_) {
        writer_->WriteField(LVR::ExprValueString(column.value).ConvertToChar());
    }
    writer_->EndRecord();
    ++rowsWritten_;
    return std::nullopt;
}

// A failed evaluation leaves result null, which is written as an empty field.
bool CsvJob::Evaluate(const std::string& label, LVRUTL_EXPR* tree, LVRUTLExprValue* result) {
    reports_.Clear();
    if (LVR::ExprEval(host_.hooks(), host_.ctx(), tree, result, nullptr, host_.chain())) {
        return true;
    }
    if (rowsFailed_ == 0 && !rowFailed_) {
        firstFailure_ = {rowsRead_, label, reports_.reports()};
    }
    rowFailed_ = true;
    return false;
}

// A record whose --where fails to evaluate is left out: nothing says it belongs.
bool CsvJob::Accepts() {
    if (!where_) {
        return true;
    }
    LVRUTLExprValue* verdict = LVR::ExprValueNew(host_.chain());
    const bool evaluated = Evaluate("--where", where_->tree(), verdict);
    const bool keep = evaluated && LVR::ExprValueBool(verdict);
    LVR::ExprValueDelete(verdict, host_.chain());
    return keep;
}

int CsvJob::Finish() {
    if (!output_.Commit()) {
        std::cerr << "lvrcalc: " << output_.error() << "\n";
        return kExitInputOutput;
    }
    if (options_.summary) {
        std::cerr << "lvrcalc: " << rowsRead_ << " rows read, " << rowsWritten_ << " written, "
                  << rowsFailed_ << " failed\n";
    }
    if (rowsFailed_ == 0) {
        return kExitOk;
    }
    std::cerr << "lvrcalc: " << rowsFailed_ << (rowsFailed_ == 1 ? " row" : " rows")
              << " failed to evaluate (fields left empty); the first: " << Describe(firstFailure_)
              << "\n";
    return kExitRecordsFailed;
}

}  // namespace

int RunCsvJob(const Options& options, RecordHost& host, ReportCollector& reports) {
    CsvJob job(options, host, reports);
    return job.Run();
}

}  // namespace lvrcalc
