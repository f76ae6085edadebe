#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

class QPrinter;
class TDiagnosisDialog;

// Owns the diagnosis values window and does its scanner and file work: reads the values the
// filter lets through into the window's list, writes that list as a text report and prints it.
class VqDgnDiagnosisViewer : public MscBase {
  public:
    // 1 lists the value of the diagnosis identifier; anything else leaves it out.
    using ListFilter = int (*)(uint16_t id);
    // Opens the diagnosis actions window.
    using ActionCallback = void (*)();

    // Creates the window (on the GUI thread) and reads the values at once.
    VqDgnDiagnosisViewer(ListFilter filter, ActionCallback action);
    ~VqDgnDiagnosisViewer() override;
    VqDgnDiagnosisViewer(const VqDgnDiagnosisViewer&) = delete;
    VqDgnDiagnosisViewer& operator=(const VqDgnDiagnosisViewer&) = delete;

    // Reads every listed value into the window's list; failures are shown, never thrown.
    virtual void LoadDiagnosis();

    // Shows the window modally (on the GUI thread).
    void ShowDialog();
    // The folder of the last report ("last_diagnosis_path"); nothing when unknown.
    void GetLastPath(std::ostream& os);
    void SetLastPath(const std::string& directory);
    // Writes the list as "<name>: <blanks><value>" lines, the values in one column, and
    // remembers the folder. Throws when the file cannot be written.
    void StoreToFile(const std::string& fileName);
    // Prints the list as a service record: its head, then the lines of the text report, page
    // by page. Throws when the printer fails; the job is aborted then.
    void Print(QPrinter& printer);

    TDiagnosisDialog* GetWindow() const { return window_; }
    ActionCallback GetActionCallback() const { return action_; }

    class EX_CannotCreateDgnViewer : public EX_Base {
      public:
        EX_CannotCreateDgnViewer();
    };

  private:
    // "<name>: <blanks><value>" for every row, the values in one column.
    std::vector<std::string> ReportLines() const;
    // Where the values of ReportLines start, in characters.
    size_t ValueColumn() const;

    ListFilter filter_;
    ActionCallback action_;
    TDiagnosisDialog* window_ = nullptr;
};
