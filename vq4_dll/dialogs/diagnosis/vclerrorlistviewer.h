#pragma once

#include <QRect>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

class DgnVQ4ErrorList;
class QPainter;
class QPrinter;
class TErrorListDialog;

// Owns the error list window and does its scanner, file and printer work.
class VqDgnErrorListViewer : public MscBase {
  public:
    // Creates the window (on the GUI thread).
    VqDgnErrorListViewer();
    ~VqDgnErrorListViewer() override;
    VqDgnErrorListViewer(const VqDgnErrorListViewer&) = delete;
    VqDgnErrorListViewer& operator=(const VqDgnErrorListViewer&) = delete;

    virtual void LoadErrorList() { throw EX_PureVirtualFunctionCalled(""); }
    virtual void DeleteErrorList() { throw EX_PureVirtualFunctionCalled(""); }
    virtual void SaveErrorList(std::string) { throw EX_PureVirtualFunctionCalled(""); }
    // True when the list went whole to the printer; a failure is told in a box.
    virtual bool PrintErrorList(QPrinter&) { throw EX_PureVirtualFunctionCalled(""); }

    // Shows the window modally (on the GUI thread).
    void ShowDialog();
    // The folder of the last report ("last_vq4error_path"); nothing when unknown.
    void GetLastPath(std::ostream& os);
    void SetLastPath(const std::string& directory);
    // The header box with the logo.
    void PrintHeader(QPainter& painter, int left, int top, int right, int bottom);

    TErrorListDialog* GetWindow() const { return window_; }

    class EX_CannotCreateDgnErrorListViewer : public EX_Base {
      public:
        EX_CannotCreateDgnErrorListViewer();
    };

  protected:
    // Shows an error box with the text of section "ERROR_LIST_DIALOG".
    void ShowError(const char* id);

  private:
    TErrorListDialog* window_ = nullptr;
};

// The viewer of the VQ4 scanner's error list, which the diagnosis interface holds.
class VqDgnVQ4ErrorListViewer : public VqDgnErrorListViewer {
  public:
    // Reads the list at once.
    explicit VqDgnVQ4ErrorListViewer(DgnVQ4ErrorList* list);

    void LoadErrorList() override;
    void DeleteErrorList() override;
    void SaveErrorList(std::string fileName) override;
    bool PrintErrorList(QPrinter& printer) override;

  private:
    // The header lines of the report: serial number and software version while connected, the
    // date and the total.
    struct HeaderLine {
        std::string label;
        std::string value;
        bool roomAfter = false;  // an empty line follows it in the file
    };
    std::vector<HeaderLine> HeaderLines();
    // "k. <entry>" for each held entry.
    std::vector<std::string> EntryLines();

    DgnVQ4ErrorList* list_;
};
