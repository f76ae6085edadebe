// What the configuration state says after a store of selected fields, the scanner's standard
// configuration and a save to a file: the actual data, their change marks and the flags must
// describe what the scanner and the file really hold.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "foundation/msc_save_stream.h"
#include "store_rig.h"

using namespace cfgtest;

namespace {

// Edits of the operator beside the one field that is selected for the store: another field,
// the selected field's name and a non-safety parameter.
struct Edits {
    std::string data;   // the actual data set afterwards
    std::string marks;  // the change marks afterwards
    int notInDevice = 0;
    int notInFile = 0;
};

class StoreStateTest : public StoreRigTest {
  protected:
    Edits MakeEdits() {
        ChangeField(2, 1500);
        ChangeField(6, 1600);
        EXPECT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "12", 0), 1);
        EXPECT_EQ(vqCfgSetParameter(FieldParameter(2, ".NAME").c_str(), "EDITED", 0), 1);
        return {ActualData(), Marks(), vqCfgDataNotInDevice(), vqCfgDataNotInFile()};
    }
    std::string ScannerFieldName(uint16_t n) {
        const Bytes image = rig->Scanner().Image();
        const auto* name = image.data() + kFieldStart + n * kFieldBlock + 0x438;
        return std::string(reinterpret_cast<const char*>(name));
    }
};

TEST_F(StoreStateTest, StoreOfSelectedFieldsLosesNoEditWhateverTheOutcome) {
    struct Case {
        const char* what;
        std::vector<int> answers;                           // the operator's answers to the echo
        std::function<void(vq4emu::ConfigHandler&)> fault;  // what goes wrong on the scanner's side
        bool stored;
    };
    const Case cases[] = {
        {"the operator refuses the echo", {0}, nullptr, false},
        {"the scanner refuses the write",
         {},
         [](vq4emu::ConfigHandler& scanner) { scanner.RefuseNextWrite(); },
         false},
        {"stored", {}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig->Scanner().SetImage(scannerImage);
        ASSERT_EQ(vqCfgLoad(), 0);
        StoreOperator::Get() = {};
        StoreOperator::Get().answers = c.answers;
        const Edits before = MakeEdits();
        if (c.fault) c.fault(rig->Scanner());

        unsigned char selection[14] = {};
        selection[2] = 1;
        const int result = vqCfgStoreCheckedSF(selection, 14);
        // The other edits stay in the actual data whether or not the store went through.
        EXPECT_DOUBLE_EQ(FieldRadius(6), 1600.0);
        EXPECT_EQ(Get("NSK-DATA.OUTPUT_START"), "12");
        EXPECT_EQ(Get(FieldParameter(2, ".NAME")), "EDITED");
        EXPECT_DOUBLE_EQ(FieldRadius(2), 1500.0);
        EXPECT_EQ(ScannerField(6), 2000);
        EXPECT_EQ(ScannerFieldName(2), "FIELD 2");
        if (!c.stored) {
            EXPECT_NE(result, 0);
            EXPECT_EQ(ScannerField(2), 2000);
            EXPECT_EQ(ActualData(), before.data);
            EXPECT_EQ(Marks(), before.marks);
            EXPECT_EQ(vqCfgDataNotInDevice(), before.notInDevice);
            EXPECT_EQ(vqCfgDataNotInFile(), before.notInFile);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ScannerField(2), 1500);
        // Only the stored outline matches the scanner now; every other edit is still marked.
        EXPECT_FALSE(ChangedVsDevice(FieldParameter(2, ".outline")));
        EXPECT_TRUE(ChangedVsDevice(FieldParameter(6, ".outline")));
        EXPECT_TRUE(ChangedVsDevice(FieldParameter(2, ".NAME")));
        EXPECT_TRUE(ChangedVsDevice("NSK-DATA.OUTPUT_START"));
        EXPECT_EQ(vqCfgDataNotInDevice(), 1);
        EXPECT_EQ(vqCfgIsNSKDataNotStored(), 1);
        EXPECT_EQ(vqCfgDataNotInFile(), 1);
        // The old data are what the scanner holds.
        EXPECT_DOUBLE_EQ(FieldRadius(2, 3), 1500.0);
        EXPECT_DOUBLE_EQ(FieldRadius(6, 3), 2000.0);
        EXPECT_EQ(Get("NSK-DATA.OUTPUT_START", 3), "0");
        EXPECT_EQ(Get(FieldParameter(2, ".NAME"), 3), "FIELD 2");
    }
}

TEST_F(StoreStateTest, StandardConfigurationIsReloadedFromTheScanner) {
    rig->Scanner().SetStandardImage(PlausibleImage(1000));
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "12", 0), 1);
    EXPECT_EQ(vqCfgSetStandardConfig(), 0);

    EXPECT_DOUBLE_EQ(FieldRadius(0), 1000.0);
    EXPECT_DOUBLE_EQ(FieldRadius(0, 3), 1000.0);
    EXPECT_EQ(Get("NSK-DATA.OUTPUT_START"), "0");
    unsigned char changed = 1;
    ASSERT_EQ(vqCfgHasConfigChangedVsDevice(&changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
    EXPECT_EQ(world.status.GetConfigSource(), 1);
}

// Files of this process may grow to the limit only; a write beyond it fails (and raises no
// signal) until the scope ends.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(StoreStateTest, SaveToAFileCountsOnlyWhenTheFileIsComplete) {
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    const std::string marks = Marks();
    ASSERT_NE(marks, "");
    const fs::path dir = FreshDir("file");
    uintmax_t complete = 0;
    {
        MscSaveOFStream probe(dir / "probe.vq4", std::ios::out | std::ios::trunc, true);
        Manager().WriteToStream(probe);
        probe.Close();
        ASSERT_FALSE(probe.fail());
        complete = fs::file_size(dir / "probe.vq4");
    }

    // One byte short of a complete file: every write of the data goes through, only the last
    // one, when the file is closed, fails.
    {
        FileSizeLimit limit(complete - 1);
        EXPECT_NE(vqCfgStoreConfigDataToFile((dir / "short.vq4").string().c_str()), 0);
    }
    EXPECT_EQ(vqCfgDataNotInFile(), 1);
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE", 3), "0");

    EXPECT_EQ(vqCfgStoreConfigDataToFile((dir / "saved.vq4").string().c_str()), 0);
    EXPECT_EQ(fs::file_size(dir / "saved.vq4"), complete);
    EXPECT_EQ(vqCfgDataNotInFile(), 0);
    unsigned char changed = 1;
    ASSERT_EQ(vqCfgHasConfigChangedVsFile(&changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE", 3), "1");
}

}  // namespace
