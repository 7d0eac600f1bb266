/*
 * Runs a job's parts on several threads, or one long job on a single thread. runParts gives each
 * part a wrapper that catches its exception into that part's slot, then decrements a shared
 * running count under the mutex and notifies. The calling thread either runs part 0 itself, or
 * waits on the condition variable and calls tick between waits. After every helper is joined, the
 * lowest-numbered part's stored exception is rethrown.
 */
#include "workerthreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int coreCount()
{
    // max keeps the count at one or more, whatever Qt reports.
    return std::max(1, QThread::idealThreadCount());
}

void runParts(int n, const std::function<void(int part)> &part, const std::function<void()> &tick, int tickMs)
{
    if (n <= 0)
        return;
    // Each part writes only its own slot, so filling failures needs no lock.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(n), nullptr);
    std::mutex mutex;
    std::condition_variable partDone;
    int running = 0;
    auto guarded = [&](int k) {
        try {
            part(k);
        } catch (...) {
            failures[size_t(k)] = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        partDone.notify_all();
    };
    // With a tick, part 0 also gets its own thread, so the caller stays free to tick.
    const int first = tick ? 0 : 1;
    running = n;
    std::vector<std::thread> helpers;
    for (int k = first; k < n; ++k)
        helpers.emplace_back(guarded, k);
    if (!tick) {
        guarded(0);
    } else {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for wakes on a finished part or after tickMs, so tick runs at least that often. The
        // lock is released around tick() so finishing parts are not blocked by it.
        while (running > 0) {
            partDone.wait_for(lock, std::chrono::milliseconds(tickMs));
            lock.unlock();
            tick();
            lock.lock();
        }
    }
    for (std::thread &helper : helpers)
        helper.join();
    // Only the first failing part in index order is rethrown; the others' exceptions are dropped.
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

std::unique_ptr<QThread> startThread(std::function<void()> run, QThread::Priority priority)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(run)));
    thread->start(priority);
    return thread;
}
