#pragma once
// Output written on a thread of its own while the next analysis is computed: the tasks
// run one after the other, in the order they are given, so the output keeps its order.
// The core's background worker is that thread.
#include "concurrency/background_worker.h"

namespace dv::cli {

using BackgroundWriter = dv::BackgroundWorker;

}  // namespace dv::cli
