// RunBatches: the loop of a --csv run. Batches of records are read on the calling thread,
// evaluated on one thread (the caller's) or several worker threads, and handed back on the
// calling thread in input order, whatever order the workers finish in. Each worker thread makes
// its own evaluator, so that its host, cleanup chain and report collector live on that thread.
#pragma once

#include "input/CsvReader.h"
#include "steps/RecordEvaluator.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace lvrcalc {

struct BatchSteps {
    // Reads the next batch; false at the end.
    std::function<bool(CsvBatch&)> read;
    // Makes worker's evaluator, on the thread that will use it.
    std::function<std::unique_ptr<RecordEvaluator>(unsigned worker)> makeEvaluator;
    // Takes in a result, in input order; false stops the run (no more batches are read).
    std::function<bool(const CsvBatch&, BatchResult&)> take;
};

// Runs the steps with threads workers (1: everything on the calling thread).
void RunBatches(unsigned threads, const BatchSteps& steps);

}  // namespace lvrcalc
