#pragma once

#include <QPushButton>
#include <QTreeWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/configuration/vclvq4configrows.h"
#include "dialogs/system/vcldialogbase.h"

class QPrinter;
class VqCfgVq4ConfigManager;

// What the status information lists: the connected scanner's identity and state, then the main
// parameters of the actual configuration. It is read on the thread that asks for it (the
// scanner is never read on the GUI thread by the library's own call); a read that fails is
// reported with its message and the list keeps what was added before.
class VqStatusInfoList {
  public:
    using Parameter = VqCfgConfigLayout::Parameter;
    // Title and value as code page 1252 bytes; empty rows have no value.
    struct Row {
        std::string title;
        std::optional<std::string> value;
        bool operator==(const Row&) const = default;
    };
    // The title of the first row of a demonstration scanner.
    static constexpr const char* kFeatureTitle = "'DEMO-Scanner' / Additional Feature:";

    // section: dotted layout path of the structure whose members are listed ("sk-data").
    explicit VqStatusInfoList(std::string section);

    // Reads the scanner and the actual configuration and builds the list anew.
    void FillList();

    const std::vector<Row>& Rows() const { return rows_; }
    // A read failed and its message was shown.
    bool CloseRequested() const { return close_requested_; }
    int32_t GetCouples() const { return couples_; }

  private:
    void FillStatusRows();
    void FillConfigurationRows(VqCfgVq4ConfigManager& manager);
    void AddParameterRow(const VclVq4ConfigRows& rows, const Parameter& parameter,
                         const std::string& suffix, int couple);
    void AddTitleValueRow(const std::string& title, const std::string& value);
    void AddEmptyRow();
    void ShowMessage(const char* id);

    std::string section_;
    int32_t couples_ = 4;
    uint8_t dust_fts_available_ = 0;
    uint8_t dust_rod_available_ = 0;
    std::vector<Row> rows_;
    bool close_requested_ = false;
};

// The status information window: the list in two columns (title, value), printed or saved as a
// text file when its creator offers the buttons. Return (the close button is the default) and
// Escape close it, as do the close button and the close box.
class TVQ4StatusInfoDialog : public VclDialogBase {
    Q_OBJECT
  public:
    // Reads the list here, on the calling thread.
    TVQ4StatusInfoDialog(QWidget* owner, const std::string& section);
    // Shows a list read before.
    TVQ4StatusInfoDialog(QWidget* owner, VqStatusInfoList list);
    ~TVQ4StatusInfoDialog() override;

    // With buttons: print and save are shown and the window is a normal one; without, both are
    // hidden and it stays on top of other windows.
    void SetButtons(bool withButtons);

    const VqStatusInfoList& GetList() const { return info_; }

    QTreeWidget* list_;
    QPushButton* close_button_;
    QPushButton* print_button_;
    QPushButton* save_button_;

    void close_button_Click();
    void print_button_Click();
    void save_button_Click();

    // Prints the list on the printer; a failure aborts the job and shows its message. True when
    // the list went whole to the printer.
    bool PrintList(QPrinter& printer);
    // Writes the list as a text file (code page 1252, LF line ends), replacing the file; a file
    // that cannot be written shows its message.
    void WriteListToFile(const std::string& fileName);

  private:
    void Build();
    void ScrollByKeys();
    void SetTexts();
    void ShowList();

    VqStatusInfoList info_;
};
