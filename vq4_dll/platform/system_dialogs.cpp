/*
 * Sends message boxes, file questions and requests to open a document to one replaceable provider.
 * The console provider answers by itself and writes to stderr, while the recording provider stores
 * requests and replays queued answers. The free functions take the provider from Current and call
 * it after the lock is released, so a dialog that stays open does not hold up Install. Save
 * questions first get their start folder from SaveStartFolder. The console provider opens a
 * document by checking the path, starting a DocumentOpener and watching it for a limited time.
 */
#include "platform/system_dialogs.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

#include "foundation/startup.h"

extern char** environ;

namespace SystemDialogs {

namespace {
// Guards the pointer in Slot, not the calls made on the provider itself.
std::mutex g_providerMutex;

// Hands out a reference to the shared pointer, so callers must hold g_providerMutex while they use
// it. The slot starts with a ConsoleProvider and Install never stores null, so Current always has
// a provider to return.
std::shared_ptr<Provider>& Slot() {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static std::shared_ptr<Provider>& provider =
        *new std::shared_ptr<Provider>(std::make_shared<ConsoleProvider>());
    return provider;
}

const char* AnswerName(Answer a) {
    switch (a) {
        case Answer::Ok:
            return "OK";
        case Answer::Cancel:
            return "Cancel";
        case Answer::Abort:
            return "Abort";
        case Answer::Retry:
            return "Retry";
        case Answer::Ignore:
            return "Ignore";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
        case Answer::None:
            break;
    }
    return "-";
}

const char* IconName(Icon i) {
    switch (i) {
        case Icon::Information:
            return "information";
        case Icon::Warning:
            return "warning";
        case Icon::Error:
            return "error";
        case Icon::Question:
            return "question";
        case Icon::None:
            break;
    }
    return "message";
}
}  // namespace

void Install(std::shared_ptr<Provider> provider) {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    Slot() = provider ? std::move(provider) : std::make_shared<ConsoleProvider>();
}

// Returns a copy of the shared pointer: a provider replaced during a call lives until that call
// ends.
std::shared_ptr<Provider> Current() {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    return Slot();
}

Answer ShowMessage(const MessageRequest& request) {
    return Current()->ShowMessage(request);
}

std::optional<std::string> AskFile(const FileRequest& request) {
    if (request.kind != FileRequest::Kind::Save) return Current()->AskFile(request);
    // The request is const, so the start folder is changed in a copy.
    FileRequest save = request;
    save.initialDirectory = SaveStartFolder(request.initialDirectory);
    return Current()->AskFile(save);
}

namespace {

std::mutex g_documentsMutex;
std::function<std::string()> g_documentsFolder;

// HOME wins when it is set and not empty, then the password entry of the user, then "/".
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives 0 with found left null, hence both checks. The directory name
    // points into buffer and is copied into the returned string before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

bool IsFolder(const std::filesystem::path& path) {
    // With the error code a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// True when the path is the folder or lies below it.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    // Resolves links and ".." in the part of the path that exists, so a link leading into the
    // folder counts as inside.
    const std::filesystem::path a = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path elements, not characters: "/opt/app2" is not inside "/opt/app", while
    // "/opt/app/data" is, because all elements of the folder were matched.
    auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    // A trailing separator leaves an empty last element.
    return end == b.end() || (std::next(end) == b.end() && end->empty());
}

}  // namespace

void SetDocumentsFolder(std::function<std::string()> folder) {
    std::lock_guard<std::mutex> lock(g_documentsMutex);
    g_documentsFolder = std::move(folder);
}

// Tries the remembered folder, then the documents folder, then home. A remembered folder inside
// the program's own directory is refused; home is returned without a check that it exists.
std::string SaveStartFolder(const std::string& remembered) {
    namespace fs = std::filesystem;
    if (IsFolder(remembered)) {
        bool program = false;
        try {
            program = Inside(remembered, Startup::ProgramDirectory());
        } catch (...) {
            // Without the program's folder nothing is excluded.
        }
        if (!program) return remembered;
    }
    std::function<std::string()> documents;
    {
        std::lock_guard<std::mutex> lock(g_documentsMutex);
        // Copied under the lock and called outside it, so the function may itself call
        // SetDocumentsFolder without a deadlock.
        documents = g_documentsFolder;
    }
    const std::string home = HomeFolder();
    std::string folder;
    try {
        folder = documents ? documents() : (fs::path(home) / "Documents").string();
    } catch (...) {
        // An empty folder fails IsFolder below, so an exception leads to the home folder.
        folder.clear();
    }
    return IsFolder(folder) ? folder : home;
}

int OpenDocument(const DocumentRequest& request) {
    return Current()->OpenDocument(request);
}

// The order matters: DefaultAnswer uses defaultButton as an index into this list.
std::vector<Answer> ButtonAnswers(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return {Answer::Ok};
        case Buttons::OkCancel:
            return {Answer::Ok, Answer::Cancel};
        case Buttons::YesNo:
            return {Answer::Yes, Answer::No};
        case Buttons::YesNoCancel:
            return {Answer::Yes, Answer::No, Answer::Cancel};
        case Buttons::RetryCancel:
            return {Answer::Retry, Answer::Cancel};
        case Buttons::AbortRetryIgnore:
            return {Answer::Abort, Answer::Retry, Answer::Ignore};
    }
    return {Answer::Ok};
}

// The index counts from 0: with YesNoCancel, 1 gives No, while -1 or 3 falls back to the first
// answer, Yes.
Answer DefaultAnswer(const MessageRequest& request) {
    auto answers = ButtonAnswers(request.buttons);
    if (request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < answers.size())
        return answers[static_cast<size_t>(request.defaultButton)];
    return answers.front();
}

int CheckDocument(const std::string& path) {
    if (path.empty()) return kDocFileNotFound;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == EACCES) return kDocAccessDenied;
        if (errno == ENOTDIR) return kDocPathNotFound;
        if (errno == ENOENT) {
            // A missing folder on the way is "path not found", a missing file "file not found".
            auto slash = path.find_last_of('/');
            // For "/a/b.txt" the folder "/a" is looked up. A bare name or a file directly under
            // "/" needs no such look-up.
            if (slash != std::string::npos && slash > 0) {
                struct stat dst {};
                if (::stat(path.substr(0, slash).c_str(), &dst) != 0) return kDocPathNotFound;
            }
        }
        return kDocFileNotFound;
    }
    // Folders and devices exist but are not documents, so they are reported like a missing file.
    if (!S_ISREG(st.st_mode)) return kDocFileNotFound;
    if (::access(path.c_str(), R_OK) != 0) return kDocAccessDenied;
    return 0;
}

Answer ConsoleProvider::ShowMessage(const MessageRequest& request) {
    // Nobody is asked: the default button is the answer, so the caller never waits.
    Answer answer = DefaultAnswer(request);
    std::cerr << "[" << IconName(request.icon) << "] " << request.caption << ": " << request.text
              << " -> " << AnswerName(answer) << std::endl;
    return answer;
}

std::optional<std::string> ConsoleProvider::AskFile(const FileRequest& request) {
    std::cerr << "[file dialog] " << request.title << " (no window available: cancelled)"
              << std::endl;
    return std::nullopt;
}

namespace {
std::atomic<int> g_openerWaitMs{kOpenerWaitMs};
}  // namespace

int OpenerWaitMs() {
    return g_openerWaitMs.load();
}

void SetOpenerWaitMs(int milliseconds) {
    // Zero or a negative value restores the default wait.
    g_openerWaitMs = milliseconds > 0 ? milliseconds : kOpenerWaitMs;
}

DocumentOpener::DocumentOpener(const std::string& path) {
    // The path goes to the handler as one argument; nothing of it is ever parsed by a shell.
    std::string program = "xdg-open";
    // The argument array needs writable characters, so the path is copied into a local string that
    // lasts through the spawn call.
    std::string argument = path;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // A failed start is recorded as already ended with status -1: Result then reports
    // kDocNoAssociation, and the destructor has no child to wait for.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ended_ = true;
        status_ = -1;
        return;
    }
    pid_ = pid;
}

DocumentOpener::~DocumentOpener() {
    if (Ended()) return;
    // Left to run with the viewer it waits on; its end is collected so that no zombie stays.
    std::thread([pid = pid_] {
        // The thread works on its own copy of the process number, as the object is gone by then.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Polls without blocking. Once the child has been collected its number may be reused, so ended_
// prevents a second waitpid.
bool DocumentOpener::Ended() {
    if (ended_) return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    ended_ = true;
    // Any other waitpid error leaves no exit status to judge and counts as a failure.
    status_ = r == pid_ ? status : -1;
    return true;
}

// A child still running gives 0 as well, so 0 means "no failure so far". A non-zero exit or an end
// by a signal gives kDocNoAssociation.
int DocumentOpener::Result() {
    if (!Ended()) return 0;
    return status_ >= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0 ? 0 : kDocNoAssociation;
}

int ConsoleProvider::OpenDocument(const DocumentRequest& request) {
    int check = CheckDocument(request.path);
    if (check != 0) return check;
    DocumentOpener opener(request.path);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(OpenerWaitMs());
    // Polls every 10 ms so that a quick failure is still reported. A handler that outlasts the
    // wait counts as success, and the opener's destructor leaves it running.
    while (!opener.Ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return opener.Result();
}

Answer RecordingProvider::ShowMessage(const MessageRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(request);
    // Queued answers are used up in the order they were added and are not checked against the
    // buttons of the request.
    if (answers_.empty()) return DefaultAnswer(request);
    Answer a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
}

std::optional<std::string> RecordingProvider::AskFile(const FileRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.push_back(request);
    // An empty queue acts as a cancelled dialog, the same as a queued nullopt.
    if (fileAnswers_.empty()) return std::nullopt;
    auto a = fileAnswers_.front();
    fileAnswers_.erase(fileAnswers_.begin());
    return a;
}

int RecordingProvider::OpenDocument(const DocumentRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    documents_.push_back(request);
    // Neither the path is checked nor a handler started; without a queued code the call succeeds.
    if (documentResults_.empty()) return 0;
    int r = documentResults_.front();
    documentResults_.erase(documentResults_.begin());
    return r;
}

void RecordingProvider::QueueAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

void RecordingProvider::QueueFile(std::optional<std::string> path) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileAnswers_.push_back(std::move(path));
}

void RecordingProvider::QueueDocumentResult(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    documentResults_.push_back(code);
}

// Returns a copy, so the caller can go through it while other threads add requests.
std::vector<MessageRequest> RecordingProvider::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<FileRequest> RecordingProvider::Files() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_;
}

std::vector<DocumentRequest> RecordingProvider::Documents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return documents_;
}

// Drops unused queued answers together with the recorded requests, under one lock, so no call sees
// a half-cleared state.
void RecordingProvider::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    fileAnswers_.clear();
    documentResults_.clear();
    messages_.clear();
    files_.clear();
    documents_.clear();
}

}  // namespace SystemDialogs
