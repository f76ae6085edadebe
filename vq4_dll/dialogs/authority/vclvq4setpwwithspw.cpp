/*
 * Gives an operator a way to a new scanner password when the old one is lost, in a window with one
 * step on each page. The constructor builds the widgets, hides the pages whose action the
 * authority refuses and connects the signals last. From then on the text-change handlers switch
 * fields and buttons on in turn, and the click handlers do the work. The three handlers for
 * reading, setting and deriving ask the authority again before they act. Key presses in the four
 * edits go first through eventFilter and edit_KeyPress. Once the two new passwords match, the
 * typed texts are wiped before the scanner is contacted.
 */
#include "dialogs/authority/vclvq4setpwwithspw.h"

#include <sodium.h>

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "authority/ath_key_media.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/authority/vclpasswordkeys.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vcltext.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/misc_info_file.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"

namespace {

const char* const kSection = "VQ4_SET_PW_WITH_SPW_DIALOG";
const char* const kSource = "src\\vclvq4setpwwithspw.cpp";
// One length for the scanner's code, the super password and the longest new password: the edits,
// the completeness checks and the derivation all use it.
constexpr int kCodeLength = 8;
// 32 bytes are 64 hexadecimal digits in the key file; ReadMakerKey asks for this size and
// DeriveProvedCode refuses a key of another.
constexpr size_t kKeyBytes = 32;
// The scanner puts a password set with its super password into the customer's slot: the
// level whose password an operator can lose.
constexpr uint16_t kSuperPasswordLevel = 3;
// Domain of the derivation, so that the maker's key gives nothing reusable elsewhere.
constexpr char kContext[] = "vq4-super-password-1";

QLabel* CodeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* label = vclControl<QLabel>(parent, name, x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #ff0000; font-family: Arial; font-weight: bold; font-size: 20px;");
    return label;
}

// The cast gives null when the running manager is of another kind, and that becomes an exception
// the click handlers report. Callers hold the user in a local variable for as long as they use the
// reference.
DgnVQ4Manager& Manager(MscSingleInstance<DgnManager>::User& user) {
    auto* manager = dynamic_cast<DgnVQ4Manager*>(user.Get());
    if (!manager) throw MscSingleInstanceExceptions::EX_InstanceNotExists("DgnVQ4Manager");
    return *manager;
}

// The level's name as the authority dialog shows it, with its number.
std::string LevelName(uint16_t level) {
    std::string name;
    try {
        for (const AthControl::LevelItem& item : AthControl::GetLevelList())
            if (item.GetLevel() == level) name = item.GetDisplayName();
    } catch (...) {
        // Without the authority's list the number alone names the level.
    }
    // Gives the display name followed by "(3)" for level 3, or just "3" when the list could not be
    // read, lacks the level or holds an empty name for it.
    return name.empty() ? std::to_string(level) : name + " (" + std::to_string(level) + ")";
}

// Opens the progress window for the action and closes it again on every way out.
class ProgressWindow {
  public:
    // Hooks first, then the window. If either call throws, the destructor does not run, because
    // the object was never completed.
    explicit ProgressWindow(const char* action) {
        VclGuiServices::Install();  // the window hooks are installed from here on
        VclWindows::InitProgressDialog(action);
    }
    // Runs during unwinding too, so the progress window is closed before a catch block puts up its
    // error box.
    ~ProgressWindow() { VclWindows::DoneProgressDialog(); }
    // A copy would close the same progress window a second time.
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

}  // namespace

// Signals are connected at the very end, so nothing done while building sets off a handler; the
// starting state of fields and buttons is therefore set by hand here.
TVQ4SetPWWithSPW::TVQ4SetPWWithSPW(QWidget* owner)
    : VclDialogBase(
          owner, "src\\vclvq4setpwwithspw.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("VQ4SetPWWithSPW");
    setFixedSize(572, 373);

    page_control_ = new QTabWidget(this);
    page_control_->setObjectName("page_control_");
    page_control_->setGeometry(8, 8, 556, 316);
    close_button_ = vclControl<QPushButton>(this, "close_button_", 455, 334, 109, 28);

    // Reading the code.
    get_spw_tab_ = new QWidget;
    get_spw_tab_->setObjectName("get_spw_tab_");
    get_spw_message_label_ =
        vclControl<QLabel>(get_spw_tab_, "get_spw_message_label_", 16, 12, 520, 90);
    get_spw_message_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    get_spw_message_label_->setWordWrap(true);
    get_spw_label_ = CodeLabel(get_spw_tab_, "get_spw_label_", 16, 150, 520, 40);
    generate_spw_button_ =
        vclControl<QPushButton>(get_spw_tab_, "generate_spw_button_", 196, 230, 160, 28);

    // Setting a new password.
    set_new_pw_tab_ = new QWidget;
    set_new_pw_tab_->setObjectName("set_new_pw_tab_");
    set_pw_message_label_ =
        vclControl<QLabel>(set_new_pw_tab_, "set_pw_message_label_", 16, 12, 520, 56);
    set_pw_message_label_->setWordWrap(true);
    pspw_label_ = vclControl<QLabel>(set_new_pw_tab_, "pspw_label_", 16, 84, 200, 24);
    pspw_edit_ = vclControl<QLineEdit>(set_new_pw_tab_, "pspw_edit_", 226, 82, 160, 26);
    new_pw_label_ = vclControl<QLabel>(set_new_pw_tab_, "new_pw_label_", 16, 124, 200, 24);
    new_pw_edit_ = vclControl<QLineEdit>(set_new_pw_tab_, "new_pw_edit_", 226, 122, 160, 26);
    confirm_pw_label_ = vclControl<QLabel>(set_new_pw_tab_, "confirm_pw_label_", 16, 160, 200, 24);
    confirm_pw_edit_ =
        vclControl<QLineEdit>(set_new_pw_tab_, "confirm_pw_edit_", 226, 158, 160, 26);
    length_label_ = vclControl<QLabel>(set_new_pw_tab_, "length_label_", 16, 200, 520, 24);
    set_pw_button_ = vclControl<QPushButton>(set_new_pw_tab_, "set_pw_button_", 226, 240, 160, 28);

    // Deriving the super password.
    prove_spw_tab_ = new QWidget;
    prove_spw_tab_->setObjectName("prove_spw_tab_");
    prove_message_label_ =
        vclControl<QLabel>(prove_spw_tab_, "prove_message_label_", 16, 12, 520, 56);
    prove_message_label_->setWordWrap(true);
    non_proved_label_ = vclControl<QLabel>(prove_spw_tab_, "non_proved_label_", 16, 90, 200, 24);
    non_proved_edit_ = vclControl<QLineEdit>(prove_spw_tab_, "non_proved_edit_", 226, 88, 160, 26);
    prove_button_ = vclControl<QPushButton>(prove_spw_tab_, "prove_button_", 226, 130, 160, 28);
    proved_label_ = CodeLabel(prove_spw_tab_, "proved_label_", 16, 190, 520, 40);

    // The order of these calls fixes the page indexes 0, 1 and 2 that the tab texts and the
    // visibility checks below rely on.
    page_control_->addTab(get_spw_tab_, QString());
    page_control_->addTab(set_new_pw_tab_, QString());
    page_control_->addTab(prove_spw_tab_, QString());
    // Starting page for an operator who may not read the code; when the first page is visible, it
    // is selected further down instead.
    page_control_->setCurrentWidget(set_new_pw_tab_);

    // Every edit masked and filtered alike: the super password and its code are secrets too.
    for (QLineEdit* edit : {pspw_edit_, new_pw_edit_, confirm_pw_edit_, non_proved_edit_}) {
        // The mask limits length and characters however text gets in; the event filter adds the
        // conversion to capitals and the beep for typed keys.
        vclMaskPasswordEdit(edit, kCodeLength);
        edit->installEventFilter(this);
    }
    // The code the operator reads out must be legible.
    non_proved_edit_->setEchoMode(QLineEdit::Normal);

    setWindowTitle(vclLangText(kSection, "title"));
    page_control_->setTabText(0, vclLangText(kSection, "get_spw_tab_"));
    page_control_->setTabText(1, vclLangText(kSection, "set_new_pw_tab_"));
    page_control_->setTabText(2, vclLangText(kSection, "prove_spw_tab_"));
    get_spw_message_label_->setText(vclLangText(kSection, "get_spw_message_label_"));
    set_pw_message_label_->setText(vclLangText(kSection, "set_pw_message_label_"));
    prove_message_label_->setText(vclLangText(kSection, "prove_message_label_"));
    generate_spw_button_->setText(vclLangText(kSection, "generate_spw_button_"));
    prove_button_->setText(vclLangText(kSection, "prove_button_"));
    pspw_label_->setText(vclLangText(kSection, "pspw_label_"));
    new_pw_label_->setText(vclLangText(kSection, "new_pw_label_"));
    confirm_pw_label_->setText(vclLangText(kSection, "confirm_pw_label_"));
    non_proved_label_->setText(vclLangText(kSection, "non_proved_label_"));
    length_label_->setText(vclLangText(kSection, "length_label_ 1") + " " +
                           QString::number(kCodeLength) + " " +
                           vclLangText(kSection, "length_label_ 2"));
    set_pw_button_->setText(ButtonText("transfer"));
    close_button_->setText(ButtonText("close"));

    // Matches what the change handlers would set for empty edits: just the super password field is
    // open on its page, and the derivation waits for a full code.
    for (QWidget* w :
         std::initializer_list<QWidget*>{set_pw_button_, prove_button_, new_pw_label_, new_pw_edit_,
                                         confirm_pw_label_, confirm_pw_edit_})
        w->setEnabled(false);

    // An authority that throws counts as a refusal, so a failed query hides the page rather than
    // showing it.
    auto allowed = [](const char* action) {
        try {
            return AthInterface::IsActionAllowed(action);
        } catch (...) {
            return false;
        }
    };
    page_control_->setTabVisible(0, allowed("LOAD_SPW"));
    page_control_->setTabVisible(1, allowed("SET_PW_WITH_SPW"));
    page_control_->setTabVisible(2, allowed("PROVE_SPW"));
    if (page_control_->isTabVisible(0)) page_control_->setCurrentIndex(0);

    // In a dialog, Return would otherwise press an auto-default button; here edit_KeyPress decides
    // what Return does.
    for (QPushButton* b : {close_button_, generate_spw_button_, set_pw_button_, prove_button_})
        b->setAutoDefault(false);
    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
    connect(page_control_, &QTabWidget::currentChanged, this,
            [this] { Handle([this] { page_control_Change(); }); });
    connect(generate_spw_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { generate_spw_button_Click(); }); });
    connect(set_pw_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { set_pw_button_Click(); }); });
    connect(prove_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { prove_button_Click(); }); });
    // textChanged also fires when the program itself changes the text, so wiping an edit switches
    // the dependent fields off again.
    connect(pspw_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { pspw_edit_Change(); }); });
    connect(new_pw_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { new_pw_edit_Change(); }); });
    connect(confirm_pw_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { confirm_pw_edit_Change(); }); });
    connect(non_proved_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { non_proved_edit_Change(); }); });
}

// The edits are children that the base class destroys later, so they still exist here and their
// text can be overwritten.
TVQ4SetPWWithSPW::~TVQ4SetPWWithSPW() {
    for (QLineEdit* edit : {pspw_edit_, new_pw_edit_, confirm_pw_edit_, non_proved_edit_})
        vclWipePasswordEdit(edit);
}

// Keyed BLAKE2b over context, zero byte and code, mapped to eight characters. The same code and
// key give the same result, and any change to the context, the separator or the alphabet changes
// every derived password.
bool TVQ4SetPWWithSPW::DeriveProvedCode(std::string& code, const std::vector<uint8_t>& key) {
    // Lengths are checked before anything is written, so a refused code is left untouched.
    // sodium_init may be called repeatedly; only a negative result means failure.
    if (code.size() != kCodeLength || key.size() != kKeyBytes || sodium_init() < 0) return false;
    std::string input = kContext;
    // The zero byte marks where the context ends. The hash input is 20 + 1 + 8 = 29 bytes.
    input.push_back('\0');
    input += code;
    // Two bytes for each of the eight characters: 16 in all, which is also the smallest digest
    // crypto_generichash accepts.
    uint8_t digest[2 * kCodeLength];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const uint8_t*>(input.data()),
                       input.size(), key.data(), key.size());
    AthSecret::Wipe(input);
    // Index 0 to 9 gives a digit, 10 to 35 a capital, so each result passes the character rule of
    // the password edits.
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Bytes 0x12 and 0x34 make 4660, and 4660 % 36 = 16 selects 'G'. Of the 65536 possible values,
    // remainders 0 to 15 occur 1821 times and the others 1820 times.
    std::string derived(kCodeLength, '0');
    // Two bytes per character keep the bias of the reduction to 36 below 0.1 %.
    for (int i = 0; i < kCodeLength; ++i)
        derived[i] = kAlphabet[((digest[2 * i] << 8) | digest[2 * i + 1]) % 36];
    sodium_memzero(digest, sizeof digest);
    // The old code is overwritten before the result takes its place, and the local copy of the
    // result is wiped after it has been copied out.
    AthSecret::Wipe(code);
    code = derived;
    AthSecret::Wipe(derived);
    return true;
}

std::optional<std::vector<uint8_t>> TVQ4SetPWWithSPW::ReadMakerKey() {
    try {
        // Roots are tried in the order given and the first key that can be read wins; a medium
        // without one passes the search on to the next root.
        for (const auto& root : AthKeyMedia::SearchRoots()) {
            // Only a root that also holds this file is considered. Both spellings are tried
            // because a file system may tell upper from lower case.
            const bool medium = std::filesystem::exists(root / "vq4su5.dat") ||
                                std::filesystem::exists(root / "VQ4SU5.DAT");
            if (!medium) continue;
            for (const char* name : {"vq4spw.key", "VQ4SPW.KEY"}) {
                if (auto key = AthKeyMedia::ReadHexKey(root / name, kKeyBytes)) return key;
            }
        }
    } catch (...) {
        // A medium that cannot be read holds no key.
    }
    return std::nullopt;
}

void TVQ4SetPWWithSPW::ShowError(const char* messageId, const char* reasonId) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetText("MESSAGE_MAINPANEL", "ERROR-TITLE");
    request.text = LangReader::GetText(kSection, messageId);
    // Without a reason the box shows the message alone, with no empty line after it.
    if (reasonId != nullptr) request.text += "\n" + LangReader::GetText(kSection, reasonId);
    request.icon = SystemDialogs::Icon::Error;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

void TVQ4SetPWWithSPW::ShowPasswordSet() {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetText(kSection, "title");
    request.text = mscSubstituteFirst(LangReader::GetText(kSection, "message_new_pw_set"),
                                      LevelName(kSuperPasswordLevel)) +
                   "\n" + LangReader::GetText(kSection, "message_spw_code_spent");
    request.icon = SystemDialogs::Icon::Information;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

void TVQ4SetPWWithSPW::close_button_Click() {
    reject();
}

// The first page has no edit, so the focus is left as it is there.
void TVQ4SetPWWithSPW::page_control_Change() {
    if (page_control_->currentWidget() == set_new_pw_tab_)
        pspw_edit_->setFocus();
    else if (page_control_->currentWidget() == prove_spw_tab_)
        non_proved_edit_->setFocus();
}

void TVQ4SetPWWithSPW::generate_spw_button_Click() {
    // Cleared before the attempt, so that an earlier code cannot be taken for the answer to this
    // one.
    get_spw_label_->clear();
    try {
        // A refusal is thrown so that it takes the same way as a failed read: a log entry, "Error"
        // in the label and the error box.
        if (!AthInterface::IsActionAllowed("LOAD_SPW"))
            throw std::runtime_error("LOAD_SPW refused");
        // Declared outside the inner block, which ends the use of the manager and closes the
        // progress window before the answer is decoded.
        DgnManager::Bytes answer;
        {
            ProgressWindow progress("LOAD_SPW");
            MscProgress::Start(2);
            auto user = MscSingleInstance<DgnManager>::GetUser();
            answer = Manager(user).ReadValue(11, 0);
            MscProgress::Advance(1);
            MscProgress::Finish();
        }
        // The code ends at the first zero byte of the answer.
        std::string code;
        // An answer of 41 42 00 37 (hexadecimal) gives "AB". Without a zero byte the whole answer
        // is the code.
        for (uint8_t b : answer) {
            if (b == 0) break;
            code.push_back(static_cast<char>(b));
        }
        get_spw_label_->setText(vclFromCp1252(code));
    } catch (...) {
        reportCaughtException(kSource, __LINE__);
        get_spw_label_->setText("Error");
        ShowError("message_cannot_generate_spw");
    }
}

void TVQ4SetPWWithSPW::pspw_edit_Change() {
    // Exactly eight characters open the next field. With seven, everything after the super
    // password is switched off, though text already typed there stays.
    const bool complete = pspw_edit_->text().size() == kCodeLength;
    new_pw_label_->setEnabled(complete);
    new_pw_edit_->setEnabled(complete);
    if (complete) return;
    for (QWidget* w :
         std::initializer_list<QWidget*>{confirm_pw_label_, confirm_pw_edit_, set_pw_button_})
        w->setEnabled(false);
}

void TVQ4SetPWWithSPW::new_pw_edit_Change() {
    // With a minimum of 6, five characters keep the repeat field off and six switch it on; the
    // upper limit comes from the edit itself.
    const bool enough = new_pw_edit_->text().size() >= minLength_;
    confirm_pw_label_->setEnabled(enough);
    confirm_pw_edit_->setEnabled(enough);
}

void TVQ4SetPWWithSPW::confirm_pw_edit_Change() {
    // Looks at the length only; whether both entries agree is checked on the click, where a
    // difference can be reported.
    set_pw_button_->setEnabled(confirm_pw_edit_->text().size() >= minLength_);
}

void TVQ4SetPWWithSPW::set_pw_button_Click() {
    // A mismatch returns before anything is wiped or sent, so the operator can correct the
    // entries.
    if (new_pw_edit_->text() != confirm_pw_edit_->text()) {
        ShowError("message_pw_not_the_same");
        return;
    }
    QString typedSpw = pspw_edit_->text();
    QString typedNew = new_pw_edit_->text();
    // Converted before the wipe below: the typed strings share the edits' characters and would
    // hold zeros afterwards. From here on, each way out has to wipe both strings.
    std::string spw = vclToCp1252(typedSpw);
    std::string fresh = vclToCp1252(typedNew);
    // Used once: the typed texts and the edits they share their characters with are wiped.
    vclWipeText(typedSpw);
    vclWipeText(typedNew);
    // Emptying the edits also runs their change handlers, which turn the transfer button off until
    // everything is typed anew.
    for (QLineEdit* edit : {pspw_edit_, new_pw_edit_, confirm_pw_edit_}) vclWipePasswordEdit(edit);
    try {
        // Asked again at the click, since the page's visibility was decided once, when the window
        // was built.
        if (!AthInterface::IsActionAllowed("SET_PW_WITH_SPW"))
            throw std::runtime_error("SET_PW_WITH_SPW refused");
        // Declared inside the try block, so the window is gone before either an error box or the
        // success message appears.
        ProgressWindow progress("SET_PW_WITH_SPW");
        auto user = MscSingleInstance<DgnManager>::GetUser();
        Manager(user).SetPWWithSPW(spw, fresh);
    } catch (const DgnVQ4Diagnosis::EX_WriteRefused&) {
        // The scanner's answer, not a fault of the library: logged as what it is.
        reportNote("the scanner refused the super password; no new password was set", kSource);
        AthSecret::Wipe(spw);
        AthSecret::Wipe(fresh);
        // Just this branch names a reason, because here the scanner itself turned the super
        // password down; other failures show the general message.
        ShowError("message_set_new_pw", "message_spw_refused");
        return;
    } catch (...) {
        // The reason only: no exception of this exchange carries a password.
        reportCaughtException(kSource, __LINE__);
        AthSecret::Wipe(spw);
        AthSecret::Wipe(fresh);
        ShowError("message_set_new_pw");
        return;
    }
    AthSecret::Wipe(spw);
    AthSecret::Wipe(fresh);
    // The scanner took the code with the password: the one shown is spent.
    get_spw_label_->clear();
    ShowPasswordSet();
}

void TVQ4SetPWWithSPW::non_proved_edit_Change() {
    // Eight characters are what DeriveProvedCode requires, so the button comes on at exactly that
    // length.
    prove_button_->setEnabled(non_proved_edit_->text().size() == kCodeLength);
    // A result belongs to the code it was derived from and must not stay beside an edited one.
    proved_label_->clear();
}

void TVQ4SetPWWithSPW::prove_button_Click() {
    bool allowed = false;
    try {
        allowed = AthInterface::IsActionAllowed("PROVE_SPW");
    } catch (...) {
    }
    // A refusal, or an authority that throws, ends the click without a message.
    if (!allowed) return;
    const std::optional<std::vector<uint8_t>> key = ReadMakerKey();
    // Holds the typed code first and the derived password after a successful call, as the
    // derivation replaces it in place.
    std::string code = vclToCp1252(non_proved_edit_->text());
    // The key is tested first, so an empty optional is never dereferenced. A missing key and a
    // failed derivation show the same message.
    if (!key || !DeriveProvedCode(code, *key)) {
        AthSecret::Wipe(code);
        proved_label_->clear();
        ShowError("message_no_maker_key");
        return;
    }
    std::vector<uint8_t> wipeKey = *key;
    AthSecret::Wipe(wipeKey);
    proved_label_->setText(vclFromCp1252(code));
    AthSecret::Wipe(code);
}

bool TVQ4SetPWWithSPW::edit_KeyPress(QLineEdit* edit, QKeyEvent* event) {
    // Returning true keeps the key from the edit; false lets the edit handle it as usual.
    switch (vclPasswordKey(event)) {
        case VclPasswordKey::Escape:
            close_button_Click();
            return true;
        case VclPasswordKey::Enter: {
            // Return runs the step of the page as its button's click would, once the button is
            // on; until then it moves on to the next field.
            QPushButton* step = edit == non_proved_edit_ ? prove_button_ : set_pw_button_;
            if (step->isEnabled()) {
                // click() emits the same signal as the mouse, so the connected handler runs with
                // its own permission check.
                step->click();
            } else {
                focusNextChild();
                QApplication::beep();
            }
            // Return is taken in both cases, so neither the edit nor the dialog acts on it again.
            return true;
        }
        case VclPasswordKey::PassOn:
            return false;
        case VclPasswordKey::Character:
            // True for a dropped character or one inserted as its capital, such as "a" as "A";
            // false for one the edit may insert itself, such as "7".
            return vclFilterPasswordCharacter(edit, event, kCodeLength);
    }
    return false;
}

bool TVQ4SetPWWithSPW::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The cast gives null for objects that are not line edits; those, and events other than key
    // presses, go on to the base class.
    const bool ours = edit && (edit == pspw_edit_ || edit == new_pw_edit_ ||
                               edit == confirm_pw_edit_ || edit == non_proved_edit_);
    if (ours && event->type() == QEvent::KeyPress) {
        // Stays false unless edit_KeyPress delivers a result, in which case the edit receives the
        // key normally.
        bool taken = false;
        Handle([&] { taken = edit_KeyPress(edit, static_cast<QKeyEvent*>(event)); });
        return taken;
    }
    return VclDialogBase::eventFilter(watched, event);
}
