// RunBatches: the loop of a --csv run. The input is read on the calling thread in chunks of whole
// records, which are parsed, typed, evaluated and written as CSV text on one thread (the
// caller's) or several worker threads, and handed back on the calling thread in input order,
// whatever order the workers finish in; a fixed number of chunks is in flight, whatever the
// input's size. A chunk's rows and lines are numbered once the chunks before it are parsed, so
// that every record is evaluated with its place in the input. Each worker thread makes its own
// evaluator, so that its host, cleanup chain and report collector live on that thread.
#pragma once

#include "input/CsvReader.h"
#include "steps/RecordEvaluator.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace lvrcalc {

// One piece of the input: records parsed on the calling thread already, or a chunk of whole
// records that a worker parses.
struct InputPiece {
    CsvBatch batch;
    CsvChunk chunk;
    bool parsed = false;  // whether batch holds the records (and chunk nothing)
    // A chunk that starts another input (--csv a b): the line of its first record there; 0 for
    // a chunk that goes on where the one before ended.
    std::uint64_t restartLine = 0;
};

struct BatchSteps {
    // Reads the next piece; false at the end.
    std::function<bool(InputPiece&)> read;
    // Parses a piece's chunk into its batch, on any thread.
    std::function<ChunkParse(InputPiece&)> parse;
    // The line of the input where the first chunk starts.
    std::uint64_t firstChunkLine = 1;
    // Makes worker's evaluator, on the thread that will use it.
    std::function<std::unique_ptr<RecordEvaluator>(unsigned worker)> makeEvaluator;
    // Takes in a result, in input order; false stops the run (no more batches are read).
    std::function<bool(const CsvBatch&, BatchResult&)> take;
};

// Runs the steps with threads workers (1: everything on the calling thread).
void RunBatches(unsigned threads, const BatchSteps& steps);

}  // namespace lvrcalc
