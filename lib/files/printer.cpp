// The printer of TML.CFG: a file appended to, or a command fed the printed bytes on its
// stdin. Bytes are gathered in memory and go out at each line end and at the end of the
// print job; any failure on the way is "Device Fault".
#include "files/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"

namespace {

[[noreturn]] void device_fault() { throw TmlError("Device Fault"); }

// Writes all bytes to a descriptor; false when the device refuses them. A reader that has
// gone away must not end the program through SIGPIPE, so the signal is ignored meanwhile
// and the write fails with EPIPE instead.
bool write_all(int fd, const std::string& bytes) {
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = file_syscalls().write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    sigaction(SIGPIPE, &saved, nullptr);
    return ok;
}

class BufferedSink : public PrinterSink {
public:
    void send(std::string_view bytes) override {
        pending_.append(bytes);
        if (bytes.find('\n') != std::string_view::npos) flush();
    }

protected:
    void flush() {
        if (pending_.empty()) return;
        std::string bytes;
        bytes.swap(pending_);
        if (!write_all(fd_, bytes)) {
            refused();
            device_fault();
        }
    }
    // What a refused write leaves to put right before "Device Fault" is raised.
    virtual void refused() {}
    int fd_ = -1;

private:
    std::string pending_;
};

class FilePrinter : public BufferedSink {
public:
    explicit FilePrinter(const std::string& path) {
        // A printer file that is no plain file of its own is "Bad file number".
        fd_ = open_output_file(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC);
        if (fd_ < 0) device_fault();
        struct stat st;
        if (file_syscalls().fstat(fd_, &st) != 0) {
            file_syscalls().close(fd_);
            fd_ = -1;
            device_fault();
        }
        length_before_ = st.st_size;
    }
    // A job that did not finish leaves nothing of itself: the next page starts where the
    // last whole job ended, not three lines down.
    ~FilePrinter() override {
        if (fd_ < 0) return;
        refused();
        file_syscalls().close(fd_);
    }
    void finish() override {
        flush();
        int fd = fd_;
        fd_ = -1;
        if (file_syscalls().close(fd) != 0 && errno != EINTR) device_fault();
    }

protected:
    void refused() override {
        if (fd_ >= 0) file_syscalls().ftruncate(fd_, length_before_);
    }

private:
    off_t length_before_ = 0;
};

class CommandPrinter : public BufferedSink {
public:
    CommandPrinter(const std::vector<std::string>& words, std::chrono::milliseconds limit)
        : deadline_(std::chrono::steady_clock::now() + limit) {
        int ends[2];
        if (words.empty() || pipe2(ends, O_CLOEXEC) != 0) device_fault();
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            device_fault();
        }
        if (pid_ == 0) {
            // The command gets the printed bytes on stdin; its own output would land on
            // the suite's full screen, so stdout and stderr go to /dev/null.
            ::dup2(ends[0], 0);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            signal(SIGPIPE, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(ends[0]);
        fd_ = ends[1];
    }
    ~CommandPrinter() override {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ > 0) wait_for_command();
    }
    void finish() override {
        bool written = true;
        try {
            flush();
        } catch (const TmlError&) {
            written = false;
        }
        ::close(fd_);
        fd_ = -1;
        int status = wait_for_command();
        pid_ = -1;
        // A command that could not be started exits 127 from the child above.
        if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) device_fault();
    }

private:
    // The command's exit status, waited for until the job's time is up; a command still
    // running then (one that hangs or never reads) is ended, and the job is a failure.
    int wait_for_command() {
        int status = 0;
        for (;;) {
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) return status;
            if (done < 0 && errno != EINTR) return -1;
            if (std::chrono::steady_clock::now() >= deadline_) {
                ::kill(pid_, SIGKILL);
                while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                return -1;
            }
            ::usleep(20 * 1000);
        }
    }
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point deadline_;
};

std::vector<std::string> split_on_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

std::unique_ptr<PrinterSink> open_printer(const SuiteConfig& config) {
    return open_printer(config, printer_command_limit);
}

std::unique_ptr<PrinterSink> open_printer(const SuiteConfig& config, std::chrono::milliseconds limit) {
    std::string_view setting = config.printer;
    if (!setting.empty() && setting[0] == '|') {
        // Run directly, never through a shell: the words are the program and its arguments.
        std::vector<std::string> words = split_on_blanks(setting.substr(1));
        if (words.empty()) device_fault();
        return std::make_unique<CommandPrinter>(words, limit);
    }
    std::string path = config.printer;
    if (path.empty() || path[0] != '/') path = config.home + "/" + path;
    return std::make_unique<FilePrinter>(path);
}
