#pragma once

#include <QThread>

#include <functional>
#include <memory>

// Every thread of the program's background work is started here: the one thread of a long job,
// and the parts of a job's work that runs on every core.

// The parts work that splits is best split into: one per core.
int coreCount();

// Runs part(0) .. part(n − 1) at once and returns when all are done; an exception of a part is
// rethrown here. Without tick, part 0 runs on the calling thread; with it every part has a thread
// of its own, and the calling thread calls tick() every tickMs milliseconds meanwhile (and once a
// part is done), for reports and cancels.
void runParts(int n, const std::function<void(int part)> &part, const std::function<void()> &tick = {},
              int tickMs = 50);

// A thread that runs run once and ends, started at once with the priority given.
std::unique_ptr<QThread> startThread(std::function<void()> run, QThread::Priority priority);
