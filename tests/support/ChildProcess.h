#pragma once

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kivo::test {

// Makes a program a test starts (a sound server, a bus, a recorder) end with
// the test's process however that ends: a failed assertion, a crash or a time
// limit's kill. Call before start(); the process must be started from the
// main thread, whose end is what the kernel watches.
inline void endWithThisProcess(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) { // the test ended before the line above
            ::_exit(127);
        }
    });
}

} // namespace kivo::test
