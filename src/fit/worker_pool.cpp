#include "fit/worker_pool.h"

#include <system_error>

namespace quelm {

WorkerPool::WorkerPool(int workers) {
    threads_.reserve(static_cast<std::size_t>(workers > 0 ? workers : 0));
    for (int w = 0; w < workers; ++w) {
        try {
            threads_.emplace_back(&WorkerPool::Loop, this, w);
        } catch (const std::system_error&) {
            break;  // work with the threads there are
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::Start(std::function<void(int)> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = std::move(task);
        running_ = Size();
        ++generation_;
    }
    wake_.notify_all();
}

void WorkerPool::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

void WorkerPool::Loop(int worker) {
    unsigned long seen = 0;
    for (;;) {
        std::function<void(int)>* task = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            task = &task_;
        }
        (*task)(worker);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) done_.notify_one();
        }
    }
}

}  // namespace quelm
