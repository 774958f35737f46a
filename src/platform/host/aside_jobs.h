// Work done away from the lines (memory-hard password hashing) takes tens of
// megabytes a job: every kind of line shares these two slots.
#pragma once

#include <semaphore>

namespace kesto::host {

inline std::counting_semaphore<2>& AsideJobs() {
    static std::counting_semaphore<2> jobs(2);
    return jobs;
}

}  // namespace kesto::host
