// A fixed set of threads that run one task together and wait for the next: the threads of
// one fit, so that a batch of simulations does not pay for starting threads.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quelm {

class WorkerPool {
  public:
    // Starts up to `workers` threads; fewer when the system refuses more (Size() tells).
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Size() const { return static_cast<int>(threads_.size()); }

    // Runs task(w) on every worker w = 0..Size() - 1 and returns at once. The task must not
    // throw.
    void Start(std::function<void(int)> task);
    // Waits until every worker has finished the task of the last Start.
    void Wait();

  private:
    void Loop(int worker);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void(int)> task_;
    unsigned long generation_ = 0;
    int running_ = 0;
    bool stop_ = false;
};

}  // namespace quelm
