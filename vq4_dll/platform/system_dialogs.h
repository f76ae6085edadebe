#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The seam through which the library asks the desktop for its standard dialogs: message boxes,
// the open and save file dialogs, and opening a document with the desktop's handler.
//
// One provider is installed at a time. Without GUI the console provider answers: it writes the
// request to stderr and takes the default button (file dialogs are cancelled). The library's GUI
// layer installs its Qt provider at start; tests install a RecordingProvider with scripted answers
// and look at what was asked.
namespace SystemDialogs {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Error, Question };
// Task modal blocks the program's own windows; system modal also keeps the box above all others.
enum class Modality { Task, System };
// The numbers are the answers callers of the platform's message box compare with.
enum class Answer : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

struct MessageRequest {
    std::string caption;
    std::string text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Modality modality = Modality::Task;
    int defaultButton = 0;  // index of the preselected button, 0 = the first
};

struct FileFilter {
    std::string name;     // "Configuration files (*.vq4)"
    std::string pattern;  // "*.vq4"; several patterns separated by ";"
};

struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultExtension;  // without point; added to a typed name that has none
    std::string initialDirectory;
    std::string fileName;  // preset name, may be empty
    bool confirmOverwrite = false;
    bool mustExist = false;
};

struct DocumentRequest {
    std::string path;        // an existing regular file
    std::string parameters;  // kept for the log; desktop handlers take no parameters
    std::string directory;
    // Called on the GUI thread when an opener that outlived the wait (answered with 0) ends
    // after all without a viewer, however late; the windows are not held meanwhile.
    std::function<void()> failedLate = {};
};

// Result codes of OpenDocument besides 0 (opened); the values of the platform's shell.
inline constexpr int kDocFileNotFound = 2;
inline constexpr int kDocPathNotFound = 3;
inline constexpr int kDocAccessDenied = 5;
inline constexpr int kDocNoAssociation = 31;

class Provider {
  public:
    virtual ~Provider() = default;
    virtual Answer ShowMessage(const MessageRequest& request) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> AskFile(const FileRequest& request) = 0;
    // 0 when the desktop took the document, else one of the kDoc* codes.
    virtual int OpenDocument(const DocumentRequest& request) = 0;
};

// Installs a provider; null puts the console provider back.
void Install(std::shared_ptr<Provider> provider);
std::shared_ptr<Provider> Current();

Answer ShowMessage(const MessageRequest& request);
// A save dialog starts in SaveStartFolder of the folder asked for.
std::optional<std::string> AskFile(const FileRequest& request);
int OpenDocument(const DocumentRequest& request);

// The folder a save dialog starts in: the remembered folder while it exists and lies outside
// the program's folder (read-only once installed), else the user's documents folder, else the
// home folder.
std::string SaveStartFolder(const std::string& remembered);
// Where the user's documents are; the window layer installs the desktop's answer, the default
// is "Documents" in the home folder. Null puts the default back.
void SetDocumentsFolder(std::function<std::string()> folder);

// The answer of the preselected button of a request.
Answer DefaultAnswer(const MessageRequest& request);
// The buttons of a request in their order on the box.
std::vector<Answer> ButtonAnswers(Buttons buttons);

// Checks the path the way the desktop would before opening it: 0 for a readable regular file,
// else kDocFileNotFound, kDocPathNotFound or kDocAccessDenied.
int CheckDocument(const std::string& path);

// How long the desktop's opener is waited for. An opener that finds no viewer ("no method
// available") usually ends within it; one still running after it is taken to wait on the viewer
// it started, and is watched on until it ends (DocumentRequest::failedLate).
inline constexpr int kOpenerWaitMs = 3000;
// The wait in force; tests lengthen it, so that no busy machine takes an opener that ends for
// one that waits on a viewer, or shorten it. 0 or less puts kOpenerWaitMs back.
int OpenerWaitMs();
void SetOpenerWaitMs(int milliseconds);

// The desktop's opener (xdg-open) started on a document, the path as its one argument (never
// through a shell), and judged by how it ends: the only sign that a viewer took the document.
class DocumentOpener {
  public:
    explicit DocumentOpener(const std::string& path);
    // An opener still running goes on; its end is collected in the background.
    ~DocumentOpener();
    DocumentOpener(const DocumentOpener&) = delete;
    DocumentOpener& operator=(const DocumentOpener&) = delete;

    // True once the opener has ended, or could not be started.
    bool Ended();
    // 0 when it ended with status 0 or still runs; kDocNoAssociation when it could not be
    // started, ended with another status or was killed.
    int Result();

  private:
    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Answers on stderr with the default button, cancels file dialogs, opens documents with
// xdg-open as an argument vector (never through a shell), waiting OpenerWaitMs at most.
class ConsoleProvider : public Provider {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> AskFile(const FileRequest& request) override;
    int OpenDocument(const DocumentRequest& request) override;
};

// Records every request and answers from scripted queues; an empty queue answers with the
// default button, a cancelled file dialog and 0 for documents.
class RecordingProvider : public Provider {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> AskFile(const FileRequest& request) override;
    int OpenDocument(const DocumentRequest& request) override;

    void QueueAnswer(Answer answer);
    void QueueFile(std::optional<std::string> path);
    void QueueDocumentResult(int code);

    std::vector<MessageRequest> Messages() const;
    std::vector<FileRequest> Files() const;
    std::vector<DocumentRequest> Documents() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
    std::vector<std::optional<std::string>> fileAnswers_;
    std::vector<int> documentResults_;
    std::vector<MessageRequest> messages_;
    std::vector<FileRequest> files_;
    std::vector<DocumentRequest> documents_;
};

// Installs a provider for the lifetime of the object and puts the previous one back.
class ScopedProvider {
  public:
    explicit ScopedProvider(std::shared_ptr<Provider> provider) : previous_(Current()) {
        Install(std::move(provider));
    }
    ~ScopedProvider() { Install(previous_); }
    ScopedProvider(const ScopedProvider&) = delete;
    ScopedProvider& operator=(const ScopedProvider&) = delete;

  private:
    std::shared_ptr<Provider> previous_;
};

}  // namespace SystemDialogs
