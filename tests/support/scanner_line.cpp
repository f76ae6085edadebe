/*
 * Brings the library's modules up against an emulated scanner and takes them down again. The
 * constructor saves the process-wide timings and settings and puts test values in their place;
 * Open() then starts the emulator, redirects the port to it and opens the modules one after
 * another, noting each closing call in opened_. When a step fails, Open() returns at once and
 * leaves what is already open to Close(), which walks that list backwards.
 */
#include "support/scanner_line.h"

#include <cstdlib>

#include "foundation/startup.h"
#include "platform/serial_port.h"
#include "support/secret_files.h"
#include "support/wait.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"

namespace vq4test {

// The initialisers copy the globals before the body changes them through references; the
// destructor writes these copies back.
ScannerLine::ScannerLine()
    : savedPtk_(ptkTiming()), savedSettings_(PtkVQ4::GetSettings()), savedDgn_(dgnTiming()) {
    PtkTiming& p = ptkTiming();
    p.sendPauseMs = 2;
    p.defaultAckWaitMs = 5000;
    // 50 ms times 100 rounds make 5000 ms, the 5 s of link supervision that Open() counts on.
    p.checkIntervalMs = 50;
    p.checkRounds = 100;
    p.startPauseMs = 0;
    p.recoveryPauseMs = 0;
    PtkVQ4::GetSettings().defaultWriteDelay = 0;
    DgnTiming& d = dgnTiming();
    d.readWaitMs = 10000;
    d.writeWaitMs = 10000;
    d.configSwitchWaitMs = 10000;
    d.configSwitchPauseMs = 50;
    d.restartPollMs = 10;
    d.levelPauseMs = 20;
    d.errorListWaitMs = 10000;
}

// The modules close while the emulator still runs and the test timings still hold. The scanner
// goes before the emulator, since it was built on a reference to it.
ScannerLine::~ScannerLine() {
    Close();
    scanner_.reset();
    emu_.reset();
    Startup::SetDeviceInfoFilePath("");
    ptkTiming() = savedPtk_;
    PtkVQ4::GetSettings() = savedSettings_;
    dgnTiming() = savedDgn_;
}

void ScannerLine::UseDeviceInfo(const std::filesystem::path& dir, const std::string& default2,
                                const std::string& default3) {
    std::string info;
    for (int i = 1; i <= 6; ++i) info += "\"label\" 0 0 8 0 0 0\n";
    info += "\"" + TestHash(default2) + "\" 0 0 8 0 0 0\n";
    info += "\"" + TestHash(default3) + "\" 0 0 8 0 0 0\n";
    info += "\"4000\" 0 0 8 0 0 0\n\"15000\" 0 0 8 0 0 0\n";
    WriteContainer(dir / "vq4info_test.dat", info);
    Startup::SetDeviceInfoFilePath((dir / "vq4info_test.dat").string());
}

testing::AssertionResult ScannerLine::Open(unsigned char port,
                                           const std::filesystem::path& errorLog,
                                           const Hooks& hooks) {
    const char* configFiles = std::getenv("VQ4_CONFIG_FILES");
    if (!configFiles) return testing::AssertionFailure() << "VQ4_CONFIG_FILES is not set";
    vq4emu::ScannerEmulator::Options o;
    o.keepAliveIntervalMs = 20;
    emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
    if (!emu_->Start()) return testing::AssertionFailure() << emu_->Error();
    if (hooks.beforeDiagnosis) hooks.beforeDiagnosis(*emu_);
    scanner_ = std::make_unique<vq4emu::DiagScanner>(*emu_);
    // The line's link supervision is long (5 s) so that a loaded machine never loses the link by
    // chance; a restart would go unseen and only meet the next exchange with a scanner that is
    // away. Tests of the restart set one together with a shorter supervision.
    scanner_->SetRestartSilenceMs(0);
    scanner_->SetLevelPassword(1, kLevel2);
    scanner_->SetLevelPassword(2, kLevel3);
    if (hooks.scanner) hooks.scanner(*scanner_);
    port_ = port;
    serialPortSetDeviceOverride(port_, emu_->SlavePath());
    // Set before the first module opens, so that Close() also undoes a partly failed Open(). The
    // earlier returns have opened no module and redirected no port.
    open_ = true;

    const std::string errorList = std::string(configFiles) + "/vq4error_list.cfg";
    if (initErrHandlerDLL(errorLog.c_str(), errorList.c_str(), nullptr) != 0)
        return testing::AssertionFailure() << "the error handler did not open";
    // Noted only after the opening succeeded, so Close() does not call the closing function of a
    // module that failed to open.
    opened_.push_back({"error handler", doneErrHandlerDLL});
    if (initStsInterfaceDLL(nullptr) != 0)
        return testing::AssertionFailure() << "the status module did not open";
    opened_.push_back({"status", doneStsInterfaceDLL});
    if (initPtkVQInterfaceDLL(port_, 57600, 232, 5) != 0)
        return testing::AssertionFailure() << "the link did not open";
    opened_.push_back({"link", donePtkVQInterfaceDLL});
    // Diagnosis and authority are opened only on a connected link. A timeout here leaves three
    // modules open for Close().
    if (!WaitUntil([] { return stsIsConnect() == 1; }))
        return testing::AssertionFailure() << "the scanner was not connected";
    if (initVqDiagnosisDLL() != 0)
        return testing::AssertionFailure() << "the diagnosis module did not open";
    opened_.push_back({"diagnosis", doneVqDiagnosisDLL});
    if (initAuthorityDLL() != 0)
        return testing::AssertionFailure() << "the authority module did not open";
    opened_.push_back({"authority", doneAuthorityDLL});
    return testing::AssertionSuccess();
}

void ScannerLine::Close() {
    // Makes a second call harmless, as when a test closes the line itself and the destructor
    // follows.
    if (!open_) return;
    open_ = false;
    // EXPECT_EQ reports a failed closing without leaving the loop, so the remaining modules are
    // still closed. The error handler, opened first, goes last.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
        EXPECT_EQ(it->second(), 0) << "closing the " << it->first;
    opened_.clear();
    serialPortSetDeviceOverride(port_, "");
}

}  // namespace vq4test
