#include "platform/Host.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

// Written by the handler on whatever thread the signal lands, read by the game's thread:
// a lock-free atomic is both async-signal-safe and seen across threads.
std::atomic<bool> g_quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void NoteQuitSignal(int) {
    g_quitSignalled.store(true, std::memory_order_relaxed);
}

} // namespace

std::string ExecutableFolder(const char* argv0) {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path = n > 0 ? path.substr(0, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string WorkingFolder() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

bool EnterFolder(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool MakeFolder(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (errno != ENOENT) {
        return false;
    }
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    // Another process may have made it meanwhile.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::atoi(line.c_str() + 10) != 0;
        }
    }
    return false;
}

void BreakIntoDebugger() {
    std::raise(SIGTRAP);
}

// SA_RESTART: a read or write the signal interrupts goes on instead of failing with EINTR
// in code that does not expect it; the game sees the flag at its next frame. SIGHUP ignored
// from the start is the player's `nohup` and stays ignored. SIGINT is taken even when
// ignored: a shell without job control starts its background commands so, and a `kill -INT`
// sent to the game must still end it.
void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = NoteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction before {};
    if (sigaction(SIGHUP, nullptr, &before) != 0 || before.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
}

bool QuitSignalled() {
    return g_quitSignalled.load(std::memory_order_relaxed);
}

void ClearQuitSignal() {
    g_quitSignalled.store(false, std::memory_order_relaxed);
}

} // namespace velmor
