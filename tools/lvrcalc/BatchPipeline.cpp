#include "BatchPipeline.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lvrcalc {
namespace {

struct Slot {
    InputPiece piece;
    BatchResult result;
    std::uint64_t sequence = 0;  // the piece's place in the input, from 0
    bool done = false;
};

// Where each piece starts, in rows and lines: told to a piece's worker once the pieces before
// it have been parsed and counted, in input order.
class PlaceCounter {
public:
    explicit PlaceCounter(std::uint64_t firstChunkLine) : line_(firstChunkLine) {}

    struct Place {
        std::uint64_t row;
        std::uint64_t line;
    };

    // Waits for the pieces before sequence, then counts this one's records and, for a chunk,
    // its line ends, from restartLine when it starts another input; returns where it starts.
    Place Count(std::uint64_t sequence, std::size_t records, std::uint64_t lines,
                std::uint64_t restartLine) {
        std::unique_lock<std::mutex> lock(mutex_);
        counted_.wait(lock, [&] { return next_ == sequence; });
        line_ = restartLine != 0 ? restartLine : line_;
        const Place place{row_, line_};
        row_ += records;
        line_ += lines;
        ++next_;
        lock.unlock();
        counted_.notify_all();
        return place;
    }

private:
    std::mutex mutex_;
    std::condition_variable counted_;
    std::uint64_t next_ = 0;  // the sequence of the next piece to count
    std::uint64_t row_ = 1;
    std::uint64_t line_;
};

// A piece from its text to its result: parsed unless it was, placed, evaluated. A malformed
// record ends the piece: the records before it stay, and the result stops there with the
// reader's message.
void ProcessPiece(const BatchSteps& steps, PlaceCounter& places, RecordEvaluator& evaluator,
                  Slot& slot) {
    InputPiece& piece = slot.piece;
    const ChunkParse parse = piece.parsed ? ChunkParse{} : steps.parse(piece);
    const PlaceCounter::Place place = places.Count(
        slot.sequence, piece.batch.size(), piece.parsed ? 0 : parse.lines, piece.restartLine);
    if (!piece.parsed) {
        piece.batch.ShiftLines(place.line - 1);
    }
    evaluator.Process(piece.batch, place.row, slot.result);
    if (parse.problem != nullptr && slot.result.error.empty()) {
        slot.result.error = MalformedCsv(place.line - 1 + parse.problemLine, parse.problem);
        slot.result.errorRecord = piece.batch.size();
    }
}

void RunOnCaller(const BatchSteps& steps) {
    const std::unique_ptr<RecordEvaluator> evaluator = steps.makeEvaluator(0);
    PlaceCounter places(steps.firstChunkLine);
    Slot slot;
    while (steps.read(slot.piece)) {
        ProcessPiece(steps, places, *evaluator, slot);
        ++slot.sequence;
        if (!steps.take(slot.piece.batch, slot.result)) {
            return;
        }
    }
}

// Up to threads workers, each started when a batch finds every started one busy, so that a
// run of few batches starts few threads (each with its own evaluator and host).
class WorkerPool {
public:
    WorkerPool(unsigned threads, const BatchSteps& steps)
        : steps_(steps), threads_(threads), places_(steps.firstChunkLine) {}

    // A worker leaves only when the queue is empty, so batches still queued are evaluated before
    // the joins return.
    ~WorkerPool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    void Submit(Slot* slot) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slot->done = false;
            todo_.push_back(slot);
            if (todo_.size() > idle_ && workers_.size() < threads_) {
                const auto index = static_cast<unsigned>(workers_.size());
                workers_.emplace_back([this, index] { Work(index); });
            }
        }
        changed_.notify_all();
    }

    void Wait(const Slot* slot) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Testing done under the lock covers a batch that finished before the call, as well as
        // wake-ups meant for another slot.
        changed_.wait(lock, [slot] { return slot->done; });
    }

private:
    void Work(unsigned index) {
        const std::unique_ptr<RecordEvaluator> evaluator = steps_.makeEvaluator(index);
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ++idle_;
                changed_.wait(lock, [this] { return closing_ || !todo_.empty(); });
                --idle_;
                if (todo_.empty()) {
                    return;
                }
                slot = todo_.front();
                todo_.pop_front();
            }
            ProcessPiece(steps_, places_, *evaluator, *slot);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                slot->done = true;
            }
            changed_.notify_all();
        }
    }

    const BatchSteps& steps_;
    const unsigned threads_;
    PlaceCounter places_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot*> todo_;
    bool closing_ = false;
    std::size_t idle_ = 0;              // workers waiting for a batch
    std::vector<std::thread> workers_;  // started under the mutex; joined by the destructor
};

void RunOnWorkers(unsigned threads, const BatchSteps& steps) {
    // Two chunks per worker keep every worker busy while the caller reads and writes.
    const std::size_t depth = 2 * static_cast<std::size_t>(threads);
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> free;
    std::deque<Slot*> inFlight;  // in input order
    WorkerPool pool(threads, steps);
    std::uint64_t sequence = 0;
    bool reading = true;
    for (;;) {
        while (reading && inFlight.size() < depth) {
            if (free.empty()) {
                slots.push_back(std::make_unique<Slot>());
                free.push_back(slots.back().get());
            }
            Slot* slot = free.back();
            if (!steps.read(slot->piece)) {
                reading = false;
                break;
            }
            free.pop_back();
            slot->sequence = sequence++;
            inFlight.push_back(slot);
            pool.Submit(slot);
        }
        if (inFlight.empty()) {
            return;
        }
        Slot* head = inFlight.front();
        inFlight.pop_front();
        pool.Wait(head);
        if (!steps.take(head->piece.batch, head->result)) {
            // The batches in flight are still waited for, never taken.
            for (Slot* slot : inFlight) {
                pool.Wait(slot);
            }
            return;
        }
        free.push_back(head);
    }
}

}  // namespace

void RunBatches(unsigned threads, const BatchSteps& steps) {
    if (threads <= 1) {
        RunOnCaller(steps);
        return;
    }
    RunOnWorkers(threads, steps);
}

}  // namespace lvrcalc
