/*
 * Lets the operator pick one of the collected language files and stores its number in the PC
 * settings. The list is filled once, in the constructor. OK and Enter go through SelectAndStore,
 * which can also reload the texts at once, and the outcome lands in changed_. Closing ends in
 * done, where FormClose reads changed_ to decide whether a restart notice is due, so the handlers
 * must set it before they close the dialog.
 */
#include "dialogs/system/vcllanguagedialog.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclqttranslation.h"
#include "dialogs/system/vcltext.h"
#include "foundation/pccfg_manager.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"

namespace {
const char* const kSection = "LANGUAGE_DIALOG";
}  // namespace

TLanguageDialog::TLanguageDialog(QWidget* owner, uint8_t restartNotice, uint8_t reload)
    : VclDialogBase(owner, "src\\vcllanguagedialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      reload_(reload),
      restartNotice_(restartNotice) {
    setObjectName("LanguageDialog");
    setFixedSize(322, 156);

    language_group_ = new QGroupBox(this);
    language_group_->setObjectName("language_group_");
    language_group_->setGeometry(10, 20, 296, 80);
    language_combo_ = new QComboBox(language_group_);
    language_combo_->setObjectName("language_combo_");
    language_combo_->setGeometry(20, 30, 247, 24);

    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(10, 117, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(197, 117, 109, 28);
    // Enter in the list acts as OK through its own handler; no button takes it as default.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);

    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    language_group_->setTitle(vclLangText(kSection, "language_group_"));
    language_combo_->setToolTip(vclLangText(kSection, "language_combo_"));

    FillList();

    language_combo_->installEventFilter(this);
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TLanguageDialog::~TLanguageDialog() = default;

void TLanguageDialog::FillList() {
    try {
        auto collector = MscSingleInstance<LangFileCollector>::GetUser();
        for (const LangFileCollector::LangFile& file : collector->GetFiles()) {
            // Both lists grow together, so entry i of the combo box is files_[i]. Sorting or
            // filtering only one of them would make SelectAndStore store the wrong language.
            language_combo_->addItem(vclFromCp1252(file.GetLanguageName()));
            files_.push_back(file);
        }
        if (files_.empty()) return;
        // Entry 0 is the fallback when no file carries the selected number. With files numbered 1,
        // 2 and 7, a selected 7 moves the choice to index 2, while a selected 9 leaves it at 0.
        language_combo_->setCurrentIndex(0);
        for (size_t i = 0; i < files_.size(); ++i) {
            if (files_[i].GetLanguageNumber() == collector->GetSelectedLanguage()) {
                language_combo_->setCurrentIndex(static_cast<int>(i));
                break;
            }
        }
    } catch (...) {
        // No collector: the list stays as far as it was filled.
    }
}

bool TLanguageDialog::SelectAndStore() {
    const int entry = language_combo_->currentIndex();
    // An empty list gives index -1. The upper bound covers an entry whose file did not reach
    // files_ because filling broke off.
    if (entry < 0 || static_cast<size_t>(entry) >= files_.size()) return false;
    const uint16_t number = files_[static_cast<size_t>(entry)].GetLanguageNumber();
    auto collector = MscSingleInstance<LangFileCollector>::GetUser();
    collector->SelectLanguage(number);
    // The collector keeps quiet when the settings cannot take the number; a change counts
    // only when they hold it (a missing value is written with it here).
    auto settings = MscSingleInstance<PcCfgManager>::GetUser();
    // If the settings still hold 1 after 2 was chosen, the read gives 1: the choice counts as not
    // stored and nothing is reloaded.
    if (settings->ReadRegistryInteger("Language", number) != number) return false;
    if (reload_ == 1) {
        const std::string path = collector->GetSelectedFileName();
        VclGuiServices::Install();  // the window hooks are installed from here on
        VclWindows::StatusViewerBeginAction("LOAD_NEW_LANGUAGE");
        try {
            auto reader = MscSingleInstance<LangReader>::GetUser();
            // The library's texts come first; if reading them throws, the Qt translation is not
            // switched either.
            reader->ReadFromFile(path);
            VclQtTranslation::Apply(path);
        } catch (...) {
            // A failed reload still leaves the choice stored for the next start.
        }
        // Stands outside the try, so that the action begun above is ended after a failed reload
        // too.
        VclWindows::StatusViewerEndAction();
    }
    return true;
}

void TLanguageDialog::ok_button_Click() {
    bool stored = false;
    try {
        stored = SelectAndStore();
    } catch (...) {
        stored = false;
    }
    // Must come before accept(), which runs done() and with it FormClose(). A failed store closes
    // the dialog as well, but with changed_ at 0 and so without a notice.
    changed_ = stored ? 1 : 0;
    accept();
}

void TLanguageDialog::cancel_button_Click() {
    changed_ = 0;
    reject();
}

void TLanguageDialog::language_combo_KeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        cancel_button_Click();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ok_button_Click();
}

void TLanguageDialog::FormClose() {
    if (restartNotice_ != 1 || changed_ != 1) return;
    // The dialog disappears first, so that the notice does not share the screen with it.
    hide();
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetDescription(kSection, "msg_change_after_restart");
    request.text = LangReader::GetText(kSection, "msg_change_after_restart");
    request.icon = SystemDialogs::Icon::Information;
    SystemDialogs::ShowMessage(request);
}

void TLanguageDialog::done(int result) {
    // Every way of closing passes here: buttons, keys and the close box.
    Handle([this] { FormClose(); });
    VclDialogBase::done(result);
}

bool TLanguageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == language_combo_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // An open drop-down list takes Enter as its own choice.
        if (enter && !language_combo_->view()->isVisible()) {
            // Handling Enter here and returning true keeps the key from the combo box; other keys
            // go on to the base class.
            Handle([&] { language_combo_KeyPress(key); });
            return true;
        }
    }
    return VclDialogBase::eventFilter(watched, event);
}
