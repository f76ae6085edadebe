/*
 * Lets the operator change the password of an offered level and writes it to the scanner, and
 * separately runs a second password window. Init does the whole job: it checks the preconditions,
 * runs the dialog and stores the result under a progress window. Done is then needed before the
 * next init, because the dialog stays kept. Windows run on the GUI thread, the store on the
 * calling thread.
 */
#include "vq4/vclpassword_itf.h"

#include <string>
#include <vector>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/authority/vclpassworddialog.h"
#include "dialogs/authority/vclvq4setpwwithspw.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "vq4/athdllinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vclprogress_itf.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr const char* kSource = "src\\vclpassword_itf";
constexpr int kNoConnection = -7;
constexpr int kDataInvalid = -4;
constexpr int kRefused = -6;
constexpr int kNoWindow = -3;
constexpr int kStoreFailed = -5;

vq4::KeptForm<TPasswordDialog> g_form{kSource};

void ShowNotConnected() {
    SystemDialogs::MessageRequest request;
    request.text = LangReader::GetText("MESSAGE_MAINPANEL", "MSG_WNG_VQ_NOT_CONNECT");
    request.icon = SystemDialogs::Icon::Error;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

// The display names of the two levels whose passwords the scanner keeps (maintenance and
// customer); a failure leaves the names gathered so far.
QStringList OfferedLevelNames() {
    QStringList names;
    try {
        const std::vector<AthControl::LevelItem> levels = AthControl::GetLevelList();
        // Index 0 is left out. Four levels give the names at 1 and 2; two levels give the name at
        // 1 alone.
        for (size_t i = 1; i <= 2 && i < levels.size(); ++i)
            names.append(vclFromCp1252(levels[i].GetDisplayName()));
    } catch (...) {
    }
    return names;
}

// Writes the password into the slot of every offered level that bears the chosen name (the
// first offered level is slot 1); the number of slots written.
int StorePassword(const QStringList& names, const QString& chosen, const std::string& password) {
    int written = 0;
    for (int k = 1; k <= names.size(); ++k) {
        // With two names and the second one chosen, the match comes at k = 2 and the password goes
        // to slot 2. The loop does not stop at a match, so equal names are both written.
        if (names.at(k - 1) != chosen) continue;
        auto authority = MscSingleInstance<AthInterface>::GetUser();
        auto base = MscSingleInstance<DgnManager>::GetUser();
        // The singleton is registered under its base type, and WriteValue is called on the VQ4
        // type. A different manager throws here, which init turns into kStoreFailed.
        auto* manager = dynamic_cast<DgnVQ4Manager*>(base.Get());
        if (!manager) throw MscSingleInstanceExceptions::EX_InstanceNotExists("DgnVQ4Manager");
        manager->WriteValue(9, password, static_cast<uint16_t>(k));
        ++written;
    }
    return written;
}

}  // namespace

int initPasswordDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // Unlike most init functions of these exports, a kept form is an error here, because returning
    // 0 would look like a finished dialog run.
    if (g_form.IsKept()) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        // The checks run from connection to data to right, so the first one that fails decides the
        // result. Only the missing connection is also shown to the operator here.
        if (stsIsConnect() == 0) {
            ShowNotConnected();
            return kNoConnection;
        }
        if (vqCfgIsDataValid() != 1) return kDataInvalid;
        if (athCheckAction("CHANGE_PASSWORD") != 1) return kRefused;
        const QStringList names = OfferedLevelNames();
        VclGuiServices::Install();
        TPasswordDialog* dialog =
            VclGuiThread::Invoke([&names] { return new TPasswordDialog(nullptr, names, 6, 8); });
        // If the form does not take the dialog, the call ends before anything is shown.
        if (!g_form.Keep(dialog)) return kNoWindow;
        VclGuiThread::Invoke([dialog] { dialog->exec(); });

        std::string password, repeated;
        QString chosen;
        const bool accepted = VclGuiThread::Invoke([&] {
            if (!dialog->IsAccepted() || dialog->GetPasswords(password, repeated) != 1)
                return false;
            chosen = dialog->GetSelectedLevelName();
            dialog->WipePasswords();
            return true;
        });
        // The repeated entry has no use after GetPasswords, so it is wiped before the outcome is
        // looked at.
        AthSecret::Wipe(repeated);
        // A dialog that was not accepted gives 0, the same result as a successful store.
        if (!accepted) return 0;
        int result = 0;
        try {
            initProgressDialogDLL("STORE_PASSWORD_TO_VQ");
            // A confirmed password that reached no slot is a failed store, not a success.
            if (StorePassword(names, chosen, password) == 0) result = kStoreFailed;
            doneProgressDialogDLL();
        } catch (...) {
            // Catching here closes the progress window on failure too and lets the code go on to
            // the wipe below.
            doneProgressDialogDLL();
            result = kStoreFailed;
        }
        AthSecret::Wipe(password);
        return result;
    });
}

int donePasswordDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Done(vq4::kNotInitialised);
}

int callVq4SetPWWithSPWDialog(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        VclGuiServices::Install();
        VclGuiThread::Invoke([] {
            // Each call builds its own window and frees it when it closed.
            TVQ4SetPWWithSPW dialog(nullptr);
            dialog.exec();
        });
        return 0;
    });
}
