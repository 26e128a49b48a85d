#include "BatchPipeline.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lvrcalc {
namespace {

struct Slot {
    CsvBatch batch;
    BatchResult result;
    std::uint64_t firstRow = 0;
    bool done = false;
};

void RunOnCaller(const BatchSteps& steps) {
    const std::unique_ptr<RecordEvaluator> evaluator = steps.makeEvaluator(0);
    Slot slot;
    std::uint64_t row = 1;
    while (steps.read(slot.batch)) {
        evaluator->Process(slot.batch, row, slot.result);
        row += slot.batch.size();
        if (!steps.take(slot.batch, slot.result)) {
            return;
        }
    }
}

// Up to threads workers, each started when a batch finds every started one busy, so that a
// run of few batches starts few threads (each with its own evaluator and host).
class WorkerPool {
public:
    WorkerPool(unsigned threads, const BatchSteps& steps) : steps_(steps), threads_(threads) {}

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
            evaluator->Process(slot->batch, slot->firstRow, slot->result);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                slot->done = true;
            }
            changed_.notify_all();
        }
    }

    const BatchSteps& steps_;
    const unsigned threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot*> todo_;
    bool closing_ = false;
    std::size_t idle_ = 0;              // workers waiting for a batch
    std::vector<std::thread> workers_;  // started under the mutex; joined by the destructor
};

void RunOnWorkers(unsigned threads, const BatchSteps& steps) {
    // Two batches per worker keep every worker busy while the caller reads and writes.
    const std::size_t depth = 2 * static_cast<std::size_t>(threads);
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> free;
    std::deque<Slot*> inFlight;  // in input order
    WorkerPool pool(threads, steps);
    std::uint64_t row = 1;
    bool reading = true;
    for (;;) {
        while (reading && inFlight.size() < depth) {
            if (free.empty()) {
                slots.push_back(std::make_unique<Slot>());
                free.push_back(slots.back().get());
            }
            Slot* slot = free.back();
            if (!steps.read(slot->batch)) {
                reading = false;
                break;
            }
            free.pop_back();
            slot->firstRow = row;
            row += slot->batch.size();
            inFlight.push_back(slot);
            pool.Submit(slot);
        }
        if (inFlight.empty()) {
            return;
        }
        Slot* head = inFlight.front();
        inFlight.pop_front();
        pool.Wait(head);
        if (!steps.take(head->batch, head->result)) {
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
