#pragma once

#include "jobprogress.h"
#include "session.h"

#include <thread>

// One search through a whole recording running in its worker thread. The worker owns nothing of
// the session: it works on copies and hands its result back through the event loop of the
// session's thread.
struct Session::RecordingSearchJob
{
    JobProgress progress;
    std::thread worker;
    quint64 number = 0;  // tells this search's late messages from those of one before it
};
