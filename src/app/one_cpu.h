// Keeping `kesto run` on one CPU.
#pragma once

namespace kesto::app {

// Keeps the calling thread, and the threads it starts from now on, on the
// CPU it runs on now; nothing changes where that cannot be done. The host's
// threads take turns with one baton and never run at once, so they lose no
// parallel work by it: on one CPU a hand-over goes to the next thread there
// at once, with the caches it left warm, where otherwise the kernel wakes
// the thread on another, idle CPU, which must first come out of its idle
// state and up to speed (on a virtual machine that cost `kesto run` a third
// of its startup and of a long TYPE).
void KeepToThisCpu();

}  // namespace kesto::app
