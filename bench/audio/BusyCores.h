#pragma once

#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kivo::bench {

// Keeps every core busy, as other programs would, for as long as it lives:
// one spinning child process per core, at the program's own priority.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Only system calls here: the parent has other threads.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spins = 0;
                for (;;) {
                    spins = spins + 1;
                }
            }
            if (pid > 0) {
                m_children.push_back(pid);
            }
        }
    }
    ~BusyCores()
    {
        for (const pid_t pid : m_children) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : m_children) {
            waitpid(pid, nullptr, 0);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> m_children;
};

} // namespace kivo::bench
