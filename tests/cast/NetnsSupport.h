#pragma once

// Runs a test process inside network namespaces it made itself, so that
// multicast and renderer traffic never reaches the machine's own network.

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kalvane::test {

// Runs a program with arguments (no shell) and returns its exit status.
inline int runProgram(const QStringList &args)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool programExists(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Why the namespace tests cannot run here (empty: they can).
inline QString netnsUnavailableReason(const QStringList &programs)
{
    if (geteuid() != 0)
        return QStringLiteral("needs root to create network namespaces (run the suite as root)");
    for (const QString &p : programs)
        if (!programExists(p))
            return p + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
    return {};
}

// Moves the calling thread (call before any thread exists) into a named
// network namespace.
inline bool enterNetns(const QString &name)
{
    const QByteArray path = QStringLiteral("/run/netns/%1").arg(name).toLocal8Bit();
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
}

} // namespace kalvane::test
