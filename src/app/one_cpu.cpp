/*
 * Reads the current CPU's number and makes it the calling thread's whole affinity mask.
 */
#include "app/one_cpu.h"

#include <sched.h>

namespace kesto::app {

void KeepToThisCpu() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

}  // namespace kesto::app
