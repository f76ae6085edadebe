// Area files of the active protective field through the operator program's commands: the
// round trip through a file, the remembered directory, a store the configuration refuses, the
// delete question and the right asked again when a command runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/vq_config.h"
#include "protect_page_peer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kField = 1;  // an OSF: its files need no device limits

// Answers the library's next file dialog with a path, or cancels it (nullopt).
class FileAnswer : public QObject {
  public:
    // The command under test blocks in the dialog's own event loop, so the answer has to come from
    // a timer. Nothing is polled until a command starts such a loop.
    explicit FileAnswer(std::optional<std::string> path) : path_(std::move(path)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    int Asked() const { return asked_; }
    QString Directory() const { return directory_; }

  private:
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            ++asked_;
            // Read before the answer is given: this is where the dialog opened, not where
            // selectFile may move it.
            directory_ = dialog->directory().absolutePath();
            if (path_) {
                dialog->selectFile(QString::fromStdString(*path_));
                // QFileDialog keeps accept() protected, while QDialog has it public. The call is
                // virtual, so the file dialog's own accept() still runs.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
            // One object answers one dialog. A command that opens another needs another
            // FileAnswer.
            timer_.stop();
            return;
        }
    }
    std::optional<std::string> path_;
    QTimer timer_;
    int asked_ = 0;
    QString directory_;
};

// Two copies of the field matter here: the area in the library, reached by Handle(), and the
// configuration, played by files below stored/. The tests change one, run a command and compare
// the radii of both.
class AreaFileTest : public hmitest::MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        // Absolute, because the tests compare it with the directory the dialog reports and the
        // path the program remembers. Removing it first keeps files of an earlier test from
        // counting as results.
        dir_ = fs::absolute("area_files");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "stored");
        grantAll();
        // The configuration of the test: one area file per field.
        ProgramLibrary& lib = hmiLibrary();
        // A refusal returns before the file is written, so the configuration keeps its previous
        // contour. A failed save gives -1 as well.
        lib.configuration.setContour = [this](const char*, int field, std::uint32_t area) {
            if (refuseStore) return -1;
            return conSaveArea(area, ConfigFile(field).c_str()) < 0 ? -1 : 1;
        };
        lib.configuration.getContour = [this](int field, std::uint32_t area) {
            return conLoadArea(area, ConfigFile(field).c_str()) < 0 ? -2 : 1;
        };
        // The field's file must exist before anything reads it back through getContour. It is also
        // the contour the tests take as stored.
        ASSERT_EQ(conSaveArea(Handle(), ConfigFile(kField).c_str()), 0);
        funcSetAndShowActualAreaCouple(kField);
        ASSERT_EQ(framePages().protect->activeFieldIndex(), kField);
        // The tests compare the whole list of messages, so whatever came up during the setup must
        // not be in it.
        shown.clear();
    }

    std::string ConfigFile(int field) const {
        return (dir_ / "stored" / ("field" + std::to_string(field) + ".are")).string();
    }
    static std::uint32_t Handle() {
        return static_cast<std::uint32_t>(framePages().protect->field(kField).area);
    }
    static std::vector<double> Radii(std::uint32_t handle) {
        // A failed read is recorded with EXPECT, because ASSERT can only be used in functions that
        // return void.
        std::vector<ConPointRecord> points(kFieldRecords);
        EXPECT_GE(conReadAreaValues(handle, points.data(), kFieldRecords), 0);
        std::vector<double> radii;
        for (const ConPointRecord& p : points) {
            // push_back takes its argument by reference, which cannot bind to a member of a packed
            // record, hence the copy.
            const double radius = p.radius;  // the record is packed
            radii.push_back(radius);
        }
        return radii;
    }
    // The field as an area file holds it.
    static std::vector<double> RadiiOfFile(const std::string& file) {
        // The file is loaded into an area of its own, so looking at it never changes the field
        // under test. The radii are copied out before that area is deleted.
        std::uint32_t scratch = 0;
        EXPECT_EQ(createConConfigArea(&scratch, 0), 0);
        EXPECT_EQ(conLoadArea(scratch, file.c_str()), 0);
        std::vector<double> radii = Radii(scratch);
        deleteConArea(&scratch);
        return radii;
    }
    // The field as the configuration holds it.
    std::vector<double> ConfigRadii() const { return RadiiOfFile(ConfigFile(kField)); }
    static std::string LastAreaPath() {
        // Starts as an empty string, so a read that writes nothing gives an empty path.
        char buffer[1024] = "";
        pcCfgReadStrParameter("LAST_AREA_PATH", buffer, sizeof buffer);
        return buffer;
    }
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts;
        for (const auto& s : shown) texts.push_back(s.text);
        return texts;
    }
    static std::string Message(const char* id) {
        return langGetTextFromID("MESSAGE_MAINPANEL", id);
    }

    fs::path dir_;
    // The setContour hook looks at this on every call, so a test can prepare its files first and
    // refuse from then on.
    bool refuseStore = false;
};

}  // namespace

TEST_F(AreaFileTest, SavedFieldLoadsBackAndIsStoredInTheConfiguration) {
    // Only the library's area changes here. The configuration still holds the contour of the
    // setup, which lets the check after the save notice an unwanted store.
    ASSERT_EQ(conMakeCircleContour(Handle(), 1.5, 2.5), 0);
    const std::vector<double> circle = Radii(Handle());
    const std::string file = (dir_ / "sub" / "circle.are").string();
    fs::create_directories(dir_ / "sub");
    {
        FileAnswer answer(file);
        EXPECT_EQ(protectPage().funcStoreProtectedAreaToFile(), 0);
        EXPECT_EQ(answer.Asked(), 1);
    }
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{Message("MSG_SAVE_CONTOUR_TO_FILE")});
    EXPECT_EQ(LastAreaPath(), (dir_ / "sub").string() + "/");
    EXPECT_NE(ConfigRadii(), circle) << "saving to a file stores nothing in the configuration";

    shown.clear();
    // Wipes the circle out of the field, so that finding it there later proves it came from the
    // file.
    ASSERT_EQ(conMakeDefaultConArea(Handle()), 0);
    {
        FileAnswer answer(file);
        EXPECT_GE(protectPage().funcLoadProtectedAreaFromFile(), 0);
        EXPECT_EQ(answer.Directory().toStdString(), (dir_ / "sub").string())
            << "the dialog starts in the remembered directory";
    }
    EXPECT_TRUE(shown.empty()) << "a load reports nothing on success";
    // What the file holds (its radii are rounded) is what the field and the configuration hold.
    const std::vector<double> fromFile = RadiiOfFile(file);
    // The circle was never rounded, so it is compared within 0.5. The two comparisons after it are
    // exact, because the field and the configuration both got their radii from the file.
    for (size_t i = 0; i < circle.size(); ++i) ASSERT_NEAR(fromFile[i], circle[i], 0.5) << i;
    EXPECT_EQ(Radii(Handle()), fromFile);
    EXPECT_EQ(ConfigRadii(), fromFile);
}

TEST_F(AreaFileTest, RefusedStoreLeavesTheFieldAsTheConfigurationHoldsIt) {
    const std::vector<double> stored = ConfigRadii();
    ASSERT_EQ(conMakeCircleContour(Handle(), 1.0, 1.0), 0);
    const std::string file = (dir_ / "small.are").string();
    ASSERT_EQ(conSaveArea(Handle(), file.c_str()), 0);
    // Puts the field back after it served to write the file. The circle now exists only in
    // small.are, so any trace of it in the field comes from the refused load.
    ASSERT_EQ(conLoadArea(Handle(), ConfigFile(kField).c_str()), 0);
    refuseStore = true;
    {
        FileAnswer answer(file);
        EXPECT_LT(protectPage().funcLoadProtectedAreaFromFile(), 0);
    }
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{Message("MSG_ERROR_LOAD_CONTOUR_FROM_FILE")});
    EXPECT_EQ(Radii(Handle()), stored);
    EXPECT_EQ(ConfigRadii(), stored);

    // The same for a delete whose store is refused.
    shown.clear();
    // The question is answered with yes, otherwise the delete would end before it reaches the
    // store that is refused.
    confirmAnswer = 1;
    EXPECT_LT(protectPage().funcDeleteContour(), 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{Message("MSG_ERROR_DELETE_CONTOUR")});
    EXPECT_EQ(Radii(Handle()), stored);
}

TEST_F(AreaFileTest, CancelledDialogAndUnreadableFile) {
    // A path no dialog of this test leads to, so a cancelled dialog that still wrote its directory
    // would show.
    pcCfgWriteStrParameter("LAST_AREA_PATH", "/nowhere/");
    {
        FileAnswer answer(std::nullopt);
        EXPECT_EQ(protectPage().funcLoadProtectedAreaFromFile(), 0);
        EXPECT_EQ(answer.Asked(), 1);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(LastAreaPath(), "/nowhere/");

    // A file that is no area file: the message, nothing stored, the directory remembered.
    const std::vector<double> stored = ConfigRadii();
    const fs::path junk = dir_ / "junk.are";
    std::FILE* f = std::fopen(junk.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an area\n", f);
    std::fclose(f);
    {
        FileAnswer answer(junk.string());
        EXPECT_LT(protectPage().funcLoadProtectedAreaFromFile(), 0);
    }
    // The library's reason follows on a line of its own.
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{Message("MSG_ERROR_LOAD_CONTOUR_FROM_FILE") +
                                                     "\n" + Message("msg-reason-damaged-file")});
    EXPECT_EQ(LastAreaPath(), dir_.string() + "/");
    EXPECT_EQ(Radii(Handle()), stored);
}

TEST_F(AreaFileTest, DeleteAsksFirstAndStoresTheDefaultContour) {
    // The stored contour must differ from the default one. Otherwise the comparison at the end
    // would hold even if the delete had done nothing.
    ASSERT_EQ(conMakeCircleContour(Handle(), 1.0, 1.0), 0);
    ASSERT_GE(protectPage().funcStoreDefinedProtectedArea(kField), 0);
    const std::vector<double> circle = ConfigRadii();
    confirmAnswer = 0;
    EXPECT_EQ(protectPage().funcDeleteContour(), 0);
    EXPECT_EQ(asked.size(), 1u);
    // The question names the field it would delete.
    ASSERT_EQ(askedTexts.size(), 1u);
    EXPECT_EQ("Do you really want to delete the protective field " +
                  std::string(framePages().protect->field(kField).name) + "?",
              askedTexts[0]);
    EXPECT_STRNE("", framePages().protect->field(kField).name);
    EXPECT_EQ(ConfigRadii(), circle);
    confirmAnswer = 1;
    EXPECT_GE(protectPage().funcDeleteContour(), 0);
    EXPECT_TRUE(shown.empty());
    std::uint32_t fresh = 0;
    ASSERT_EQ(createConConfigArea(&fresh, 0), 0);
    ASSERT_EQ(conMakeDefaultConArea(fresh), 0);
    // Compared exactly although one side has been through a file, so this relies on the default
    // radii surviving that trip unchanged.
    EXPECT_EQ(ConfigRadii(), Radii(fresh));
    EXPECT_EQ(Radii(Handle()), Radii(fresh));
    deleteConArea(&fresh);
}

// Without the right to change fields the changing commands beep and do nothing; saving to a
// file stays possible.
TEST_F(AreaFileTest, CommandsAskTheRightWhenTheyRun) {
    rights = hmitest::Rights{};
    const int beeps = uiGetBeepCount();
    // Runs through all the commands below, so a refused one that opened a file dialog after all
    // would use up the only answer.
    FileAnswer answer(std::nullopt);
    EXPECT_EQ(protectPage().funcLoadProtectedAreaFromFile(), 0);
    EXPECT_EQ(protectPage().funcDeleteContour(), 0);
    EXPECT_EQ(protectPage().funcCallCutContourDialog(), 0);
    EXPECT_EQ(protectPage().funcCallDefineContourDialog(), 0);
    // Counted before the save: one beep for each of the four refused commands.
    EXPECT_EQ(uiGetBeepCount(), beeps + 4);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(protectPage().funcStoreProtectedAreaToFile(), 0);
    EXPECT_EQ(answer.Asked(), 1) << "only the save asked for a file";
    EXPECT_TRUE(shown.empty());
}

namespace {

// Plays the operator in the library's define dialog and answers its message boxes, one step
// for each window that comes up, in order.
class DefineOperator : public QObject {
  public:
    using Step = std::function<bool(QWidget*)>;  // true when the window was handled
    explicit DefineOperator(std::vector<Step> steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    size_t Done() const { return next_; }

  private:
    void Poll() {
        if (next_ >= steps_.size()) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The window handled last may still be visible at the next tick, and the next step
            // must not take it for a new one.
            if (!w->isVisible() || w == last_) continue;
            if (steps_[next_](w)) {
                last_ = w;
                ++next_;
                return;
            }
        }
        // A pass that handles nothing forgets the window, so the same dialog, or a new one at the
        // same address, can serve a later step. The define test needs this freedom: its steps fill
        // that dialog twice.
        last_ = nullptr;
    }
    std::vector<Step> steps_;
    QTimer timer_;
    size_t next_ = 0;
    QWidget* last_ = nullptr;
};

// Returns false for any other window, which leaves the step waiting. The child names must match
// those in the dialog, since findChild gives null for an unknown name.
DefineOperator::Step FillDefine(const char* front, const char* left, const char* right) {
    return [=](QWidget* w) {
        if (w->objectName() != "DefContourDialog") return false;
        w->findChild<QLineEdit*>("front_edit_")->setText(front);
        w->findChild<QLineEdit*>("left_edit_")->setText(left);
        w->findChild<QLineEdit*>("right_edit_")->setText(right);
        w->findChild<QPushButton*>("ok_button_")->click();
        return true;
    };
}

DefineOperator::Step Answer(QMessageBox::StandardButton button) {
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A box is told by the buttons it has: button() gives null for one it lacks. So Ok waits
        // for the notice and Yes for the question.
        if (!box || !box->button(button)) return false;
        box->button(button)->click();
        return true;
    };
}

}  // namespace

// The field's own maximum reaches the dialog in metres: 4000 mm refuse a corner at 4.243 m and
// take one at 3.9995 m; the confirmed rectangle is stored into the configuration.
TEST_F(AreaFileTest, DefineUsesTheMaximumOfTheFieldKindAndStoresTheRectangle) {
    session().diag_max_osf_distance = 4000;
    // Far above the other limit on purpose: measured against 60 m, the first rectangle with its
    // corner at 4.243 m would pass and no refusal would come up.
    session().diag_max_psf_distance = 60000;
    DefineOperator op({FillDefine("3000", "3000", "1000"), Answer(QMessageBox::Ok),
                       FillDefine("3000", "2000", "2645"), Answer(QMessageBox::Yes)});
    EXPECT_GE(protectPage().funcCallDefineContourDialog(), 0);
    EXPECT_EQ(op.Done(), 4u);
    EXPECT_TRUE(shown.empty());
    double front = 0, left = 0, right = 0;
    ASSERT_EQ(conGetMaxDistances(Handle(), &front, &left, &right), 0);
    EXPECT_NEAR(front, 3.0, 0.02);
    // Entered as 2000 without a sign, but the left distance is reported as negative.
    EXPECT_NEAR(left, -2.0, 0.02);
    EXPECT_NEAR(right, 2.645, 0.02);
    EXPECT_EQ(ConfigRadii(), Radii(Handle()));
}

namespace {

// The level falls while a command's window is open (a file dialog, the define or cut dialog,
// the delete question): the store at its end asks the right again.
enum class Window { File, Define, Cut, Question };

struct FallenLevelFileCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    int (ProtectController::*command)();
    Window window;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const FallenLevelFileCase& c, std::ostream* os) {
    *os << c.name;
}

class FallenLevelFileTest : public AreaFileTest,
                            public ::testing::WithParamInterface<FallenLevelFileCase> {};

DefineOperator::Step FillCut(const char* front) {
    return [=](QWidget* w) {
        if (w->objectName() != "CutContourDialog") return false;
        w->findChild<QCheckBox*>("front_check_")->setChecked(true);
        w->findChild<QLineEdit*>("front_edit_")->setText(front);
        w->findChild<QPushButton*>("ok_button_")->click();
        return true;
    };
}

}  // namespace

TEST_P(FallenLevelFileTest, TheStoreAsksTheRightAgain) {
    const std::vector<double> stored = ConfigRadii();
    // A circle in a file to load; the library's area back as configured.
    ASSERT_EQ(conMakeCircleContour(Handle(), 1.0, 1.0), 0);
    const std::string file = (dir_ / "circle.are").string();
    ASSERT_EQ(conSaveArea(Handle(), file.c_str()), 0);
    ASSERT_EQ(conLoadArea(Handle(), ConfigFile(kField).c_str()), 0);
    // The define case enters 3000 by 1000, a corner at 3.162 m. With 4000 mm allowed, it is not
    // the range that stops the command before its store.
    session().diag_max_osf_distance = 4000;

    int writes = 0;
    ProgramLibrary& lib = hmiLibrary();
    auto store = lib.configuration.setContour;
    lib.configuration.setContour = [&](const char* id, int field, std::uint32_t area) {
        // Counted before the call is passed on, so even a store that fails would be noticed.
        ++writes;
        return store(id, field, area);
    };
    // Each window takes the right away before the operator confirms it.
    auto fall = [this](DefineOperator::Step step) -> DefineOperator::Step {
        return [this, step](QWidget* w) {
            // The polls run only inside the event loop of an open window, when the command has
            // already passed its first check. What is left to refuse is the store.
            rights = hmitest::Rights{};
            return step(w);
        };
    };
    auto pickFile = [file](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return false;
        dialog->selectFile(QString::fromStdString(file));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    };
    // The delete question arrives through this hook and not as a window, so the hook itself takes
    // the right away and then says yes. That is why the Question case has no steps.
    lib.dialogs.confirmDialog = [this](const char*, const char*) {
        rights = hmitest::Rights{};
        return 1;
    };
    std::vector<DefineOperator::Step> steps;
    switch (GetParam().window) {
        case Window::File:
            steps = {fall(pickFile)};
            break;
        case Window::Define:
            steps = {fall(FillDefine("3000", "1000", "1000")), Answer(QMessageBox::Yes)};
            break;
        case Window::Cut:
            steps = {fall(FillCut("500"))};
            break;
        case Window::Question:
            break;
    }
    DefineOperator op(steps);
    // Information the command gives on the way (a cut the raster moved names the distances it
    // gives) is taken note of.
    QTimer notes;
    QObject::connect(&notes, &QTimer::timeout, [&] {
        // Waits until all steps are done, so that it cannot close a box a step is meant to answer.
        // Without steps it is active from the start.
        if (op.Done() < steps.size()) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
        }
    });
    notes.start(5);
    const int beeps = uiGetBeepCount();
    (protectPage().*GetParam().command)();
    EXPECT_EQ(op.Done(), steps.size());

    // Exactly one: the check at the start passed silently and only the one before the store
    // refused.
    EXPECT_EQ(uiGetBeepCount(), beeps + 1) << "the refusal is heard";
    // The refusal comes before the configuration is called, not from it.
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ConfigRadii(), stored);
    EXPECT_EQ(Radii(Handle()), stored) << "the field shows what the configuration holds";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FallenLevelFileTest,
    ::testing::Values(
        FallenLevelFileCase{"LoadFromFile", &ProtectController::funcLoadProtectedAreaFromFile,
                            Window::File},
        FallenLevelFileCase{"Define", &ProtectController::funcCallDefineContourDialog,
                            Window::Define},
        FallenLevelFileCase{"Cut", &ProtectController::funcCallCutContourDialog, Window::Cut},
        FallenLevelFileCase{"Delete", &ProtectController::funcDeleteContour, Window::Question}),
    [](const auto& info) { return std::string(info.param.name); });
